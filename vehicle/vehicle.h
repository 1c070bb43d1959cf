// The vehicle package: a car controller on Bullet's raycast vehicle, its chase camera, the
// on-screen driving buttons and the process-wide control scheme.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/behaviour.h"

class btRaycastVehicle;

namespace vehicle {

/// Process-wide mobile control scheme (what the on-screen controls steer with).
enum class ControlScheme { TouchButtons, SteeringWheel };
ControlScheme control_scheme();
void set_control_scheme(ControlScheme s);

/// Driving input from outside the car (keyboard, game controller, scenario `input`, autopilot).
/// Combined with the on-screen buttons by the car controller each fixed step.
struct DriverInput {
  float throttle = 0.f;  ///< 0..1
  float brake = 0.f;     ///< 0..1
  float steer = 0.f;     ///< -1 (left) .. 1 (right)
  bool nitro = false;
  friend bool operator==(const DriverInput&, const DriverInput&) = default;
};
/// The one external input the active car reads (process-wide, reset on relaunch).
DriverInput& external_input();

/// An on-screen hold button of the package (accelerate, brake, left, right, boost).
/// `pressed` follows the pointer; `hold_pressed` makes it report pressed regardless (the
/// finish sequence holds the brake with it).
class ButtonControl final : public engine::Component {
 public:
  bool pressed() const { return pointer_down_ || held_by_code_; }
  void set_pointer_down(bool d) { pointer_down_ = d; }
  void set_held_by_code(bool h) { held_by_code_ = h; }
  void Awake() override;  ///< binds to a Button on the same object, if any
  /// A hidden button cannot be held: the pointer is let go (a code hold stays).
  void OnDisable() override;

 private:
  bool pointer_down_ = false;
  bool held_by_code_ = false;
};

/// Which on-screen buttons drive the car.
class MobileButtonsManager final : public engine::Component {
 public:
  engine::Handle<ButtonControl> accelerator;  ///< nos1 or nos2, switched by the level
  engine::Handle<ButtonControl> brake;
  engine::Handle<ButtonControl> left;
  engine::Handle<ButtonControl> right;
  engine::Handle<ButtonControl> boost;
  static engine::Handle<MobileButtonsManager> Instance;
  void Awake() override { Instance = this; }
};

/// What makes one car drive unlike another. The defaults are the reference car: every other car
/// is tuned against it (mass, drive and grip scale the suspension, brakes and cornering).
struct CarStats {
  float max_speed = 50.f;        ///< km/h
  float engine_torque = 2000.f;  ///< drive force scale (CarController::engineTorque)
  float grip = 1.f;              ///< scales the wheels' friction slip and the cornering limit
  float mass = 1200.f;           ///< kg, the chassis body's mass
  friend bool operator==(const CarStats&, const CarStats&) = default;
};

/// The car: chassis rigid body on the same object, four wheels (visual objects) as set up by
/// the scene. Drives on throttle, brake and steering from the on-screen buttons and
/// external_input(), limited to `maxspeed` (km/h); `speed` is the current speed in km/h.
class CarController final : public engine::Behaviour {
 public:
  float maxspeed = 50.f;        ///< km/h
  float speed = 0.f;            ///< km/h, written each step; may be set by code (boost)
  float engineTorque = 2000.f;  ///< drive force scale
  float brakeTorque = 3000.f;
  float steerAngle = 32.f;  ///< degrees at full lock
  /// The car's own values: `maxspeed` and `engineTorque` start from them (build_car) and the
  /// boost input returns to them; `grip` is read when the vehicle is built on its body.
  CarStats stats;
  /// Wheel visuals: front-left, front-right, rear-left, rear-right (may be empty).
  std::array<engine::Handle<engine::GameObject>, 4> wheels;
  /// x = half track, y = height of the suspension mounts, z = half wheelbase (car frame).
  glm::vec3 wheel_half_extents{0.8f, 0.0f, 1.3f};
  float wheel_radius = 0.38f;
  float suspension_rest = 0.35f;
  bool accepts_input = true;

  /// Current combined input (what the car used this step).
  const DriverInput& applied_input() const { return applied_; }
  /// Bullet's vehicle while the car drives its body (nullptr otherwise).
  btRaycastVehicle* bullet_vehicle() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void FixedUpdate() override;  ///< gathers the input for this step
  void LateUpdate() override;   ///< places the wheel visuals

  struct Impl;
  CarController();
  ~CarController() override;

 private:
  DriverInput applied_;
  std::unique_ptr<Impl> impl_;
};

/// Follows the player car from behind and above, smoothly.
class ChaseCamera final : public engine::Behaviour {
 public:
  engine::Handle<CarController> playerCar;  ///< the target
  float distance = 7.f;
  float height = 2.6f;
  float look_height = 1.0f;
  float smoothing = 6.f;  ///< per second
  void LateUpdate() override;

 private:
  engine::Handle<CarController> followed_;  ///< the target the camera was last placed behind
  glm::vec3 heading_{0.f, 0.f, 1.f};        ///< smoothed flat direction the car faces
  float smoothed_dt_ = -1.f, smoothed_rate_ = 0.f, smoothed_k_ = 0.f;  ///< k for that dt and rate
};

}  // namespace vehicle
