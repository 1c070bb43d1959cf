// A relaunch leaves no process-wide field of the game, the vehicle package or the SDK layer
// where the last run left it: every field registered for reset is back at its start value.
#include "engine/process_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "game/menu/MainMenu.h"
#include "game/scenes/level_scene.h"
#include "tests/game/scene_fixture.h"
#include "vehicle/vehicle.h"

namespace {

using game_test::GameFixture;

class RelaunchTest : public GameFixture {};

TEST_F(RelaunchTest, LeavesNoProcessWideFieldChanged) {
  ASSERT_TRUE(engine::changed_process_state().empty());
  launch();
  frames(2);
  const std::vector<std::string> read = {"levelNo",       "carNumber",   "myMode",
                                         "isNext",        "isMenu",      "isCheck",
                                         "timeRemaining", "PreviousCar", "lockLevelNo"};
  std::vector<std::string> fresh;
  for (const auto& name : read) fresh.push_back(var(name));

  // A timed run on a bought car with the steering-wheel scheme, then back to the menu.
  MainMenu::myMode = MainMenu::TimerMode;
  MainMenu::carNumber = 3;
  vehicle::set_control_scheme(vehicle::ControlScheme::SteeringWheel);
  vehicle::external_input().throttle = 1.f;
  eng().load_scene(game::kLevelSceneIndex);
  run_for(2.f);
  const std::vector<std::string> dirty = engine::changed_process_state();
  for (const char* name : {"MainMenu::myMode", "MainMenu::carNumber", "GamePlay::timeRemaining",
                           "GamePlay::Instance", "PelmarAdsManager::appKey", "menu built before",
                           "game settings", "vehicle control scheme", "vehicle external input"})
    EXPECT_NE(std::find(dirty.begin(), dirty.end(), name), dirty.end()) << name;

  // What a relaunch does between the two processes.
  engine_.reset();
  sandboxes_.reset();
  engine::reset_process_state();
  EXPECT_EQ(engine::changed_process_state(), std::vector<std::string>{});

  launch();
  frames(2);
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(var(read[i]), fresh[i]) << read[i];
  EXPECT_EQ(vehicle::control_scheme(), vehicle::ControlScheme::TouchButtons);
}

}  // namespace
