// The driving read-outs leave the screen for the finish show: the finish camera's celebration
// and the complete panel show no speed, progress, checkpoints or coins over them; the next run
// has them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/GamePlay.h"
#include "game/track/autopilot.h"
#include "tests/game/scene_fixture.h"

namespace {

// Drives one run to its end under the autopilot and checks the same list of canvas paths at four
// moments: while driving, in the finish camera's show, under the complete panel and after Restart.
// Each case brings its own list, because the checkpoint run and the timed run have different
// read-outs on screen.
struct FinishHudCase {
  const char* name;
  std::vector<const char*> words;
  std::vector<const char*> readouts;  ///< on screen while driving
};

void PrintTo(const FinishHudCase& c, std::ostream* os) { *os << c.name; }

class FinishHudTest : public game_test::GameFixture,
                      public ::testing::WithParamInterface<FinishHudCase> {
 protected:
  // EXPECT rather than ASSERT, so one pass reports every path that is wrong, with the moment it
  // was checked.
  void expect_readouts(bool on_screen, const char* when) {
    for (const char* path : GetParam().readouts)
      EXPECT_EQ(shown(path), on_screen) << path << " " << when;
  }
};

TEST_P(FinishHudTest, ReadoutsLeaveForTheFinishShowAndComeBackWithTheNextRun) {
  ASSERT_NO_FATAL_FAILURE(enter_level(GetParam().words));
  frames(2);
  expect_readouts(true, "while driving");
  game::set_autopilot(eng(), true);
  // The bound of 9000 frames turns a run that never finishes into a failed assertion instead of an
  // endless loop.
  for (int i = 0; i < 60 * 150 && !shown("FinishCam"); ++i) frames(1);
  ASSERT_TRUE(shown("FinishCam"));
  frames(1);
  expect_readouts(false, "in the finish camera's show");
  for (int i = 0; i < 60 * 10 && !shown("LevelCanvas/levelCompletePanel"); ++i) frames(1);
  ASSERT_TRUE(shown("LevelCanvas/levelCompletePanel"));
  // Looks again a second after the panel opened, so a read-out that comes back late is caught as
  // well.
  run_for(1.f);
  expect_readouts(false, "under the complete panel");

  game::set_autopilot(eng(), false);
  GamePlay::Instance->Restart();
  // Restart does not swap the scene on the spot: the old panel can still be up, and Instance can
  // be null between two controllers. The wait goes on until both are settled, for at most 480
  // frames.
  for (int i = 0; i < 60 * 8 && (shown("LevelCanvas/levelCompletePanel") || !GamePlay::Instance);
       ++i)
    frames(1);
  frames(3);
  ASSERT_FALSE(shown("LevelCanvas/levelCompletePanel"));
  ASSERT_FALSE(shown("FinishCam"));
  expect_readouts(true, "in the next run");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FinishHudTest,
    ::testing::Values(FinishHudCase{"checkpoint",
                                    {"play", "select", "checkpoint", "level1"},
                                    {"LevelCanvas/Gauges/Speedometer",
                                     "LevelCanvas/Gauges/Progress",
                                     "LevelCanvas/Gauges/Checkpoints",
                                     "LevelCanvas/Gauges/RunCoins", "LevelCanvas/CoinDisplay"}},
                      FinishHudCase{"timetrial",
                                    {"play", "select", "timermode"},
                                    {"LevelCanvas/Gauges/Speedometer", "LevelCanvas/CoinDisplay",
                                     "LevelCanvas/TimerLvlTxt", "LevelCanvas/LevelTime"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
