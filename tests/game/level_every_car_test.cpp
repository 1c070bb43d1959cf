// Every car on every level: the autopilot finishes all 32 levels with each of the eight cars,
// whatever their speed, grip and mass, without falling off, hitting fire or a reload. Headless,
// the level scene loaded straight from the selection (nothing drawn). Prints each car's
// finishing times.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/level/GamePlay.h"
#include "game/menu/MainMenu.h"
#include "game/scenes/level_scene.h"
#include "game/track/autopilot.h"
#include "tests/game/scene_fixture.h"
#include "vehicle/vehicle.h"

namespace level_test {
namespace {

struct Level {
  MainMenu::mode mode;
  int number;
  std::string name;
};

std::vector<Level> all_levels() {
  std::vector<Level> out;
  for (int n = 1; n <= 20; ++n) out.push_back({MainMenu::checkpoint, n, "cp" + std::to_string(n)});
  for (int n = 1; n <= 10; ++n) out.push_back({MainMenu::challenging, n, "ch" + std::to_string(n)});
  out.push_back({MainMenu::bonus, 1, "bonus"});
  out.push_back({MainMenu::TimerMode, 1, "timer"});
  return out;
}

// An optimised build drives every car over every level (about half a minute). A sanitizer or
// debug build, many times slower, shares the levels out among the cars instead: each level is
// still driven, each car still drives, at the cost of one sweep of the list.
constexpr bool kEveryCarEveryLevel =
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
    false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    false;
#else
    true;
#endif
#else
    true;
#endif

class EveryCarTest : public game_test::GameFixture, public ::testing::WithParamInterface<int> {};

TEST_P(EveryCarTest, FinishesEveryLevel) {
  const int car_number = GetParam();
  prefs_.set_int("uiTutorialShown", 1);
  launch();
  frames(1);
  std::string times;
  const std::vector<Level> levels = all_levels();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (!kEveryCarEveryLevel && static_cast<int>(i % 8) != car_number - 1) continue;
    const Level& level = levels[i];
    SCOPED_TRACE(level.name);
    MainMenu::myMode = level.mode;
    MainMenu::levelNo = level.number;
    MainMenu::carNumber = car_number;
    GamePlay::timeRemaining = -100.f;  // the timed run's clock starts afresh
    eng().load_scene(game::kLevelSceneIndex);
    frames(2);
    ASSERT_EQ(eng().active_scene_index(), game::kLevelSceneIndex);
    auto* car = eng().find_object_of_type<vehicle::CarController>();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->game_object().name(), "Car" + std::to_string(car_number));
    game::set_autopilot(eng(), true);
    const GamePlay* played = GamePlay::Instance.get();
    const double t0 = eng().time().time();
    double finish_at = -1.0;
    while (eng().time().time() - t0 < 110.0 && !shown("LevelCanvas/levelCompletePanel")) {
      frames(1);
      ASSERT_EQ(GamePlay::Instance.get(), played) << "reloaded at " << eng().time().time() - t0;
      ASSERT_FALSE(shown("LevelCanvas/levelFailPanel"))
          << "failed at " << eng().time().time() - t0 << " s";
      if (finish_at < 0 && played->finishStarted) finish_at = eng().time().time() - t0;
    }
    ASSERT_TRUE(shown("LevelCanvas/levelCompletePanel"));
    game::set_autopilot(eng(), false);
    char buf[32];
    std::snprintf(buf, sizeof buf, " %s %.1f", level.name.c_str(), finish_at);
    times += buf;
  }
  std::printf("[ car %d    ]%s\n", car_number, times.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cars, EveryCarTest, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "Car" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace level_test
