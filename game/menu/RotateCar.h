// Turns the showroom turntable half a turn over two seconds, then holds it.
#pragma once

#include "engine/behaviour.h"

class RotateCar final : public engine::Behaviour {
 public:
  bool isBool = false;  ///< turn or not (set in the scene)

  void Update() override;

 private:
  float t = 0.f;  ///< progress of the turn, 0 … 1 (and beyond, clamped)
  bool started_ = false;
  float start_heading_ = 0.f;  ///< degrees, the heading when the turn began
  float start_pitch_ = 0.f;
  float start_roll_ = 0.f;
};
