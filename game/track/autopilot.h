// The autopilot: drives the active car along the active level's route with the same inputs a
// player has (throttle, brake, steering through vehicle::external_input()). It never moves the
// car by hand. It lives on an object that survives scene loads, so it keeps driving across
// restarts and continues.
#pragma once

#include <cstddef>

#include "engine/behaviour.h"
#include "game/track/track_route.h"
#include "vehicle/vehicle.h"

namespace engine {
class RigidBody;
}  // namespace engine

namespace engine {
class Engine;
}

namespace game {

/// Turns the autopilot on or off (off hands the controls back with every input released).
void set_autopilot(engine::Engine& engine, bool on);
/// True while the autopilot drives.
bool autopilot_on(engine::Engine& engine);

}  // namespace game

/// The driver component (on the persistent "Autopilot" object).
class AutopilotDriver final : public engine::Behaviour {
 public:
  void FixedUpdate() override;
  void OnDisable() override;

  /// Steering and speed control for one step, given the car's pose and speed (m/s) and the
  /// route; `cursor` is the route index reached so far (kept between steps).
  static vehicle::DriverInput drive(const glm::vec3& position, const glm::vec3& forward,
                                    float speed_ms,
                                    const std::vector<level_track::RoutePoint>& route,
                                    std::size_t& cursor);

 private:
  engine::Handle<vehicle::CarController> car_;
  engine::Handle<engine::RigidBody> body_;  ///< the car's body, looked up when the car changes
  engine::Handle<TrackRoute> route_;
  std::size_t cursor_ = 0;
};
