// Chase camera: sits behind and above the car, following its flat heading with exponential
// smoothing in game time (so a paused game holds the view), and looks at a point above the car.
#include <cmath>

#include "engine/engine.h"
#include "vehicle/vehicle.h"

namespace vehicle {
namespace {

// Rotation whose +z axis points along `dir` with +y as close to `up` as possible.
glm::quat look_rotation(glm::vec3 dir, glm::vec3 up) {
  glm::vec3 f = glm::normalize(dir);
  glm::vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-8f) r = glm::cross(glm::vec3(0.f, 0.f, 1.f), f);
  r = glm::normalize(r);
  glm::vec3 u = glm::cross(f, r);
  return glm::quat_cast(glm::mat3(r, u, f));
}

// The car's forward direction on the ground plane, or `fallback` when it points up or down.
glm::vec3 flat_heading(glm::vec3 forward, glm::vec3 fallback) {
  forward.y = 0.f;
  float len = glm::length(forward);
  return len > 0.1f ? forward / len : fallback;
}

}  // namespace

void ChaseCamera::LateUpdate() {
  CarController* car = playerCar.get();
  if (!car || !car->game_object().active_in_hierarchy()) return;
  const engine::Transform& target = car->transform();
  engine::Transform& me = transform();
  const glm::vec3 car_pos = target.position();
  const glm::vec3 up(0.f, 1.f, 0.f);
  const glm::vec3 heading = flat_heading(target.forward(), heading_);

  const bool snap = !(followed_ == engine::Handle<CarController>(car)) ||
                    glm::length(me.position() - car_pos) > 4.f * (distance + height) + 20.f;
  glm::vec3 pos;
  if (snap) {
    // A new target or a teleport (respawn): jump straight behind it.
    followed_ = car;
    heading_ = heading;
    pos = car_pos - heading_ * distance + up * height;
  } else {
    float dt = engine().time().delta_time();
    if (dt <= 0.f) return;
    // The frame's delta is nearly always the same: the smoothing factor is kept for it.
    if (dt != smoothed_dt_ || smoothing != smoothed_rate_) {
      smoothed_dt_ = dt;
      smoothed_rate_ = smoothing;
      smoothed_k_ = 1.f - std::exp(-smoothing * dt);
    }
    const float k = smoothed_k_;
    glm::vec3 h = heading_ + (heading - heading_) * k;
    heading_ = glm::length(h) > 1e-4f ? glm::normalize(h) : heading;
    glm::vec3 desired = car_pos - heading_ * distance + up * height;
    pos = me.position() + (desired - me.position()) * k;
  }
  me.set_position(pos);
  glm::vec3 look = car_pos + up * look_height - pos;
  if (glm::dot(look, look) > 1e-6f) me.set_rotation(look_rotation(look, up));
}

}  // namespace vehicle
