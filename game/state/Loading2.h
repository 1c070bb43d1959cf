// A loading screen that only makes sure game time runs while it is up.
#pragma once

#include "engine/behaviour.h"

class Loading2 final : public engine::Behaviour {
 public:
  void Start() override;
};
