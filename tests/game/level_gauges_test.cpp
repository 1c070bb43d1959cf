// The level HUD's read-outs against the game state they show: the speedometer reads the active
// car's speed, the route progress grows as the car drives on, the checkpoint count goes up as a
// gate is passed, and the run's coins are the level's coin tally.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "game/level/CheckpointController.h"
#include "game/level/HudGauges.h"
#include "game/level/LevelSeletion.h"
#include "game/track/autopilot.h"
#include "tests/game/scene_fixture.h"
#include "vehicle/vehicle.h"

namespace {

class LevelGaugesTest : public game_test::GameFixture {
 protected:
  void play(const std::vector<const char*>& words) {
    prefs_.set_int("uiTutorialShown", 1);
    launch();
    frames(2);
    for (const char* w : words) ASSERT_TRUE(game::menu_selection(eng(), w)) << w;
    for (int i = 0; i < 60 * 8 && eng().active_scene_index() != 1; ++i) frames(1);
    ASSERT_EQ(eng().active_scene_index(), 1);
    frames(2);
  }
  HudGauges& gauges() { return *find("LevelCanvas/Gauges")->get_component<HudGauges>(); }
  std::string text(const char* path) { return find(path)->get_component<engine::Text>()->text(); }
  vehicle::CarController& car() {
    std::vector<vehicle::CarController*> cars;
    eng().find_objects_of_type(cars);
    return *cars.front();
  }
};

TEST_F(LevelGaugesTest, SpeedProgressCheckpointsAndCoinsFollowTheRun) {
  play({"play", "select", "checkpoint", "level1"});
  ASSERT_TRUE(shown("LevelCanvas/Gauges/Speedometer"));
  ASSERT_TRUE(shown("LevelCanvas/Gauges/Progress"));
  ASSERT_TRUE(shown("LevelCanvas/Gauges/Checkpoints"));
  const int total = gauges().checkpoints_total();
  ASSERT_GT(total, 0);
  EXPECT_EQ(text("LevelCanvas/Gauges/Checkpoints/Count"), "0/" + std::to_string(total));
  EXPECT_EQ(text("LevelCanvas/Gauges/RunCoins/Count"), "+0");
  const float start_left = gauges().distance_to_finish();
  EXPECT_GT(start_left, 100.f);

  game::set_autopilot(eng(), true);
  float last_progress = gauges().progress();
  bool checkpoint_seen = false;
  for (int second = 0; second < 12; ++second) {
    run_for(1.f);
    SCOPED_TRACE(second);
    // The number is the car's speed, rounded, this frame.
    EXPECT_EQ(text("LevelCanvas/Gauges/Speedometer/Speed"),
              std::to_string(std::lround(std::abs(car().speed))));
    EXPECT_NEAR(gauges().speed_kmh(), std::abs(car().speed), 0.01f);
    EXPECT_GE(gauges().progress(), last_progress);
    last_progress = gauges().progress();
    EXPECT_EQ(text("LevelCanvas/Gauges/Progress/ToGo"),
              std::to_string(std::lround(gauges().distance_to_finish())) + " m");
    const int coins = LevelSeletion::Instance->LevelCoins;
    EXPECT_EQ(gauges().run_coins(), coins);
    EXPECT_EQ(text("LevelCanvas/Gauges/RunCoins/Count"),
              std::string("+").append(std::to_string(coins)));
    if (CheckpointController::isCheckpoint && !checkpoint_seen) {
      checkpoint_seen = true;
      EXPECT_GE(gauges().checkpoints_passed(), 1);
      EXPECT_EQ(text("LevelCanvas/Gauges/Checkpoints/Count"),
                std::to_string(gauges().checkpoints_passed()) + "/" + std::to_string(total));
    }
  }
  game::set_autopilot(eng(), false);
  EXPECT_GT(gauges().speed_kmh(), 20.f);  // it was really driving
  EXPECT_GT(last_progress, 0.3f);
  EXPECT_LT(gauges().distance_to_finish(), start_left - 100.f);
  EXPECT_TRUE(checkpoint_seen);
  EXPECT_GT(gauges().run_coins(), 0);
  // The bars show the same values: the fills grow from their left edges.
  auto* fill = find("LevelCanvas/Gauges/Progress/ProgressBar")->get_component<engine::UiRect>();
  auto* track =
      find("LevelCanvas/Gauges/Progress/ProgressBarTrack")->get_component<engine::UiRect>();
  const float full = track->offset_max.x - track->offset_min.x;
  EXPECT_NEAR((fill->offset_max.x - fill->offset_min.x) / full, gauges().progress(), 0.01f);
}

TEST_F(LevelGaugesTest, FreeDrivingShowsTheSpeedButNoRouteOrCheckpoints) {
  play({"free"});
  EXPECT_TRUE(shown("LevelCanvas/Gauges/Speedometer"));
  EXPECT_FALSE(shown("LevelCanvas/Gauges/Progress"));
  EXPECT_FALSE(shown("LevelCanvas/Gauges/Checkpoints"));
}

}  // namespace
