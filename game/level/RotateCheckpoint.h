// Spins a checkpoint marker about one of its own axes, a fixed angle per frame.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/behaviour.h"

class RotateCheckpoint final : public engine::Behaviour {
 public:
  float rotateSpeed = 2.f;  ///< degrees per frame
  bool rotateX = false;
  bool rotateY = false;
  bool rotateZ = false;
  void Update() override;

 private:
  float turn_speed_ = 0.f;              ///< rotateSpeed that turn_ was worked out for
  glm::vec3 turn_axis_{0.f};            ///< and the axis
  glm::quat turn_{1.f, 0.f, 0.f, 0.f};  ///< one frame's turn
};
