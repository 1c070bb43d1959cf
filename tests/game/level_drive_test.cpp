// Every level, from the menu commands to the complete panel, driven by the autopilot through
// the whole game headless. Prints each level's finishing time (game seconds from the level
// start to the finish trigger).
#include <cstdio>
#include <cstdlib>

#include "game/level/GamePlay.h"
#include "game/menu/MainMenu.h"
#include "game/track/autopilot.h"
#include "tests/game/scene_fixture.h"
#include "vehicle/vehicle.h"

namespace level_test {
namespace {

// Each case pairs a name with the menu words that lead to its level. The test enters the level,
// turns the autopilot on and steps one frame at a time until the complete panel shows or the time
// limit runs out. While stepping it compares GamePlay::Instance with the last one seen, so a
// controller replaced on the way counts as a reload, and the fail panel ends the test at once. The
// cases hold raw char pointers, so the strings behind them live in statics.
struct DriveCase {
  const char* name;
  std::vector<const char*> words;
  float time_limit;  ///< game seconds from the level start to the complete panel
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name; without it a
// failing case would be shown as raw bytes.
void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

std::vector<DriveCase> all_cases() {
  std::vector<DriveCase> out;
  static std::vector<std::string> words;  // keeps the "levelN" texts alive
  // The reserve matters as much as the static: a reallocation would move the strings and leave the
  // c_str() pointers already handed out dangling. The two loops add 20 + 10 = 30 texts, within the
  // 40 reserved.
  words.reserve(40);
  for (int n = 1; n <= 20; ++n) {
    words.push_back("level" + std::to_string(n));
    out.push_back({nullptr, {"play", "select", "checkpoint", words.back().c_str()}, 110.f});
  }
  for (int n = 1; n <= 10; ++n) {
    words.push_back("level" + std::to_string(n));
    out.push_back({nullptr, {"play", "select", "challenging", words.back().c_str()}, 110.f});
  }
  out.push_back({nullptr, {"play", "select", "bonus"}, 110.f});
  out.push_back({nullptr, {"play", "select", "timermode"}, 110.f});
  static std::vector<std::string> names;
  names.reserve(40);
  for (int n = 1; n <= 20; ++n) names.push_back("Checkpoint" + std::to_string(n));
  for (int n = 1; n <= 10; ++n) names.push_back("Challenging" + std::to_string(n));
  names.push_back("Bonus");
  names.push_back("Timer");
  // Names match cases by index alone, so both lists must keep the same order. Index 20, for
  // example, is the first challenging level and gets "Challenging1". The pointers are taken only
  // after the last name is in.
  for (std::size_t i = 0; i < out.size(); ++i) out[i].name = names[i].c_str();
  return out;
}

class LevelDriveTest : public game_test::GameFixture,
                       public ::testing::WithParamInterface<DriveCase> {};

TEST_P(LevelDriveTest, AutopilotReachesTheCompletePanel) {
  const DriveCase& c = GetParam();
  // A fatal assertion inside a helper only leaves that helper; the wrapper makes the test stop
  // here too.
  ASSERT_NO_FATAL_FAILURE(enter_level(c.words));
  frames(1);
  game::set_autopilot(eng(), true);
  const double t0 = eng().time().time();
  double finish_at = -1.0;
  int reloads = 0;
  GamePlay* last = GamePlay::Instance.get();
  while (eng().time().time() - t0 < c.time_limit && !shown("LevelCanvas/levelCompletePanel")) {
    frames(1);
    GamePlay* gp = GamePlay::Instance.get();
    if (gp != last) {
      ++reloads;
      last = gp;
    }
    // Setting LEVEL_DRIVE_TRACE to any value prints the car's state and the autopilot's inputs
    // every 15th frame.
    if (std::getenv("LEVEL_DRIVE_TRACE") && eng().time().frame_count() % 15 == 0) {
      if (auto* car = eng().find_object_of_type<vehicle::CarController>()) {
        const glm::vec3 p = car->transform().position();
        const glm::vec3 f = car->transform().forward();
        const auto& in = vehicle::external_input();
        std::printf(
            "t=%6.2f pos=(%7.2f %6.2f %7.2f) fwd=(%5.2f %5.2f %5.2f) kmh=%5.1f thr=%.2f brk=%.2f "
            "st=%5.2f\n",
            eng().time().time() - t0, p.x, p.y, p.z, f.x, f.y, f.z, car->speed, in.throttle,
            in.brake, in.steer);
      }
    }
    // Only the first frame with finishStarted is recorded; -1 stays if the finish is never
    // reached.
    if (finish_at < 0 && gp && gp->finishStarted) finish_at = eng().time().time() - t0;
    ASSERT_FALSE(shown("LevelCanvas/levelFailPanel"))
        << "failed at " << eng().time().time() - t0 << " s";
  }
  const std::string coins = var("LevelCoins");
  std::printf("[ level    ] %-14s finish %6.1f s game time, %s coins, %d early-level reloads\n",
              c.name, finish_at, coins.c_str(), reloads);
  EXPECT_GT(std::stoi(coins), 0);  // the route runs over the coins
  EXPECT_EQ(var("isCheckpoint"), "true");
  EXPECT_TRUE(shown("LevelCanvas/levelCompletePanel"));
  EXPECT_EQ(reloads, 0);
}

// GoogleTest allows only letters, digits and underscores in these names and wants them unique,
// hence forms like "Checkpoint1".
INSTANTIATE_TEST_SUITE_P(AllLevels, LevelDriveTest, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<DriveCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace level_test
