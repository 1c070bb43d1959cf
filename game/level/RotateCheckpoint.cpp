#include "game/level/RotateCheckpoint.h"

void RotateCheckpoint::Update() {
  // Only the first set flag counts.
  if (rotateX)
    transform().rotate_local({1.f, 0.f, 0.f}, rotateSpeed);
  else if (rotateY)
    transform().rotate_local({0.f, 1.f, 0.f}, rotateSpeed);
  else if (rotateZ)
    transform().rotate_local({0.f, 0.f, 1.f}, rotateSpeed);
}
