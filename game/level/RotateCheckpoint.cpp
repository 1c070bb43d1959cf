#include "game/level/RotateCheckpoint.h"

#include <glm/gtc/quaternion.hpp>

void RotateCheckpoint::Update() {
  // Only the first set flag counts.
  const glm::vec3 axis = rotateX   ? glm::vec3(1.f, 0.f, 0.f)
                         : rotateY ? glm::vec3(0.f, 1.f, 0.f)
                         : rotateZ ? glm::vec3(0.f, 0.f, 1.f)
                                   : glm::vec3(0.f);
  if (axis == glm::vec3(0.f)) return;
  // The turn of one frame is the same every frame: it is worked out again only when the speed or
  // the axis changes.
  if (rotateSpeed != turn_speed_ || axis != turn_axis_) {
    turn_speed_ = rotateSpeed;
    turn_axis_ = axis;
    turn_ = glm::angleAxis(rotateSpeed * (3.14159265358979323846f / 180.f), axis);
  }
  transform().set_local_rotation(transform().local_rotation() * turn_);
}
