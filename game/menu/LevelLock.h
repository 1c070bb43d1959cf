// Records progress and reports the completion when the level's complete panel is shown.
#pragma once

#include "engine/behaviour.h"

class LevelLock final : public engine::Behaviour {
 public:
  void OnEnable() override;
};
