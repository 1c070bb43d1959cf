// Every car drives every level to the finish on the autopilot: the whole game in process, the
// engine stepping without rendering, one fresh launch per run. One test per car, so the runner
// can drive the cars side by side. Under the sanitizers each car drives a quarter of the levels
// (the cars together still cover every level).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/game_session.h"
#include "game/level/GamePlay.h"
#include "game/menu/MainMenu.h"
#include "game/scenes/car_lineup.h"
#include "game/track/autopilot.h"
#include "vehicle/vehicle.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLight = true;
#else
constexpr bool kLight = false;
#endif

struct Level {
  std::string mode;   ///< the mode's menu word
  std::string level;  ///< the level's menu word ("" for the single-level modes)
};

std::vector<Level> all_levels() {
  std::vector<Level> levels;
  for (int n = 1; n <= 20; ++n) levels.push_back({"checkpoint", "level" + std::to_string(n)});
  for (int n = 1; n <= 10; ++n) levels.push_back({"challenging", "level" + std::to_string(n)});
  levels.push_back({"bonus", ""});
  levels.push_back({"timermode", ""});
  return levels;
}

bool active(const engine::Handle<engine::GameObject>& h) {
  const engine::GameObject* o = h.get();
  return o && o->active_in_hierarchy();
}

enum class Outcome { Finished, Failed, TimedOut, NoLevel };

// A fresh launch that takes car `car` into `level` and lets the autopilot drive it; `seconds`
// is the driving time to the complete panel.
Outcome drive(bench::GameSession& s, int car, const Level& level, float& seconds) {
  s.eng.reset();
  s.sandboxes.reset();
  engine::reset_process_state();
  s.eng = std::make_unique<engine::Engine>();
  s.eng->set_prefs(&s.store);
  s.sandboxes = std::make_unique<sdk::Sandboxes>(*s.eng, s.ledger);
  s.store.set_int("uiTutorialShown", 1);
  game::install(*s.eng);
  s.eng->set_rendering_enabled(false);
  s.frames(2);
  if (!game::menu_selection(*s.eng, "play")) return Outcome::NoLevel;
  MainMenu::carNumber = car;  // the showroom's choice
  for (const std::string& w : {std::string("select"), level.mode, level.level})
    if (!w.empty() && !game::menu_selection(*s.eng, w)) return Outcome::NoLevel;
  for (int i = 0; i < 600 && s.eng->active_scene_index() != 1; ++i) s.frames(1);
  GamePlay* gp = GamePlay::Instance.get();
  if (s.eng->active_scene_index() != 1 || !gp) return Outcome::NoLevel;

  // The driven car is the roster's car of that number.
  const auto* driven = s.eng->find_object_of_type<vehicle::CarController>();
  if (!driven) return Outcome::NoLevel;
  EXPECT_EQ(driven->stats, game::car_roster()[std::size_t(car - 1)].stats);

  game::set_autopilot(*s.eng, true);
  constexpr int kLimit = int(200.f / bench::kFrameDt);
  for (int i = 0; i < kLimit; ++i) {
    s.frames(1);
    gp = GamePlay::Instance.get();
    if (!gp) return Outcome::NoLevel;
    if (active(gp->levelCompletePanel)) {
      seconds = float(i + 1) * bench::kFrameDt;
      return Outcome::Finished;
    }
    if (active(gp->levelFailPanel)) return Outcome::Failed;
  }
  return Outcome::TimedOut;
}

class EveryCar : public ::testing::TestWithParam<int> {};

TEST_P(EveryCar, FinishesEveryLevelOnTheAutopilot) {
  const int car = GetParam();
  const std::vector<Level> levels = all_levels();
  bench::GameSession session;
  float total = 0.f;
  int driven = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (kLight && int(i % 4) != car % 4) continue;
    const Level& level = levels[i];
    SCOPED_TRACE("car " + std::to_string(car) + ", " + level.mode + " " + level.level);
    float seconds = 0.f;
    const Outcome outcome = drive(session, car, level, seconds);
    EXPECT_EQ(outcome, Outcome::Finished)
        << (outcome == Outcome::Failed     ? "the level failed"
            : outcome == Outcome::TimedOut ? "no finish in 200 s"
                                           : "the level did not start");
    total += seconds;
    ++driven;
  }
  std::printf("car %d: %d levels driven in %.1f s\n", car, driven, static_cast<double>(total));
}

INSTANTIATE_TEST_SUITE_P(Cars, EveryCar, ::testing::Range(1, 9));

}  // namespace
