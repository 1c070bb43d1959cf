// The tutorial panel hides itself after 5 s and brings the driving buttons back.
#pragma once

#include "engine/behaviour.h"

class disableme final : public engine::Behaviour {
 public:
  void Update() override;
  float time_left() const { return timeRemaining; }

 private:
  float timeRemaining = 5.f;
  bool check = true;  ///< the action has not run yet
};
