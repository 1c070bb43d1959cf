// The turn is a linear interpolation from the heading the object had when it began to half a
// turn further, driven by game time (0.5 per second, so two seconds).
#include "game/menu/RotateCar.h"

#include <algorithm>

#include "engine/engine.h"

void RotateCar::Update() {
  if (!isBool) return;
  if (!started_) {
    // Start from where the object stands, in degrees, so it turns from its own heading.
    const glm::vec3 e = transform().euler_angles();
    start_pitch_ = e.x;
    start_heading_ = e.y;
    start_roll_ = e.z;
    started_ = true;
  }
  const float angle = start_heading_ + 180.f * std::clamp(t, 0.f, 1.f);
  t += 0.5f * engine().time().delta_time();
  transform().set_euler_angles({start_pitch_, angle, start_roll_});
}
