// Spins a checkpoint marker about one of its own axes, a fixed angle per frame.
#pragma once

#include "engine/behaviour.h"

class RotateCheckpoint final : public engine::Behaviour {
 public:
  float rotateSpeed = 2.f;  ///< degrees per frame
  bool rotateX = false;
  bool rotateY = false;
  bool rotateZ = false;
  void Update() override;
};
