// A loading screen that moves on to the level scene by itself, 3 s after it first shows.
#pragma once

#include "engine/behaviour.h"

class Loading1 final : public engine::Behaviour {
 public:
  /// Waits 3 s of game time, then loads the level scene (game::kLevelSceneIndex).
  engine::Task load();
  void Start() override;
};
