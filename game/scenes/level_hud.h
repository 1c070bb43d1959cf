// The level scene's interface and the level-play wiring: the driving buttons and their two
// layouts, the pause, fail, complete, free-car, tutorial and rate panels, notices, medals, the
// coin display, the finish camera, and the player car's trigger, checkpoint and effect parts.
#pragma once

#include <vector>

#include "engine/object.h"

class GamePlay;

namespace game {

struct LevelHudParts {
  GamePlay* game_play = nullptr;               ///< wired with every panel built here
  engine::GameObject* canvas = nullptr;        ///< the level's interface root
  engine::GameObject* main_camera = nullptr;   ///< the driving (chase) camera object
  std::vector<engine::GameObject*> cars;       ///< Car1 … Car8
  engine::GameObject* played_level = nullptr;  ///< the level object to be played, if any
  bool timeout_level = false;                  ///< the played level runs the time-out clock
  engine::GameObject* timer_text = nullptr;    ///< the timed run's clock text (TimerLvlTxt)
  engine::GameObject* boost_button = nullptr;  ///< the boost control, moved into the buttons
};

void build_level_hud(engine::Engine& engine, const LevelHudParts& parts);

}  // namespace game
