// Builds complete drivable cars in code: chassis body and collider, the car controller, a
// trigger shell for pickups and zones, four wheels with rim variants, a low-poly body made as
// meshes in code (one mesh per material), lights and the car's camera views.
//
// Object layout (names are what the game looks up):
//   <name>            RigidBody, BoxCollider (chassis), CarController
//     CarTrigger      BoxCollider, trigger, a little larger than the chassis
//     Body            the bodywork of the chosen shape: Paint (first), Glass, Trim and, on some
//                     shapes, Accent; each one mesh in one material
//     Wheel_FL/FR/RL/RR  tyre (cylinder on its side); children Rim0..Rim2, Rim0 shown
//     FrontLights, BrakeLights  lamp groups (switched by the level's light effects), each
//                     holding one mesh "Lamps"
//     Cameras         cam1 (bonnet), cam2 (far chase), cam3 (side): hidden; mainCam (behind): shown
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "vehicle/vehicle.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace vehicle {

/// How a built car looks and drives. The shape is only bodywork; `stats` are the driving.
struct CarLook {
  std::string name = "Car";
  glm::vec4 body_color{0.8f, 0.1f, 0.1f, 1.f};
  /// 0 sedan, 1 pickup, 2 sports, 3 SUV, 4 buggy, 5 muscle, 6 truck, 7 van (taken modulo 8).
  int shape = 0;
  /// Mass of the body, and the controller's speed limit, drive and grip.
  CarStats stats;
  /// Build the "Cameras" group (scenes with their own camera objects may leave it out).
  bool cameras = true;
};

constexpr int kCarShapeCount = 8;
/// "sedan", "pickup", ... for a shape index (modulo 8).
const char* car_shape_name(int shape);
/// The shape index of a name ("sedan" -> 0), or -1 for an unknown name.
int car_shape_index(std::string_view name);

/// Creates a complete drivable car under `parent` (nullptr = scene root), at the origin.
engine::GameObject& build_car(engine::Engine& engine, engine::GameObject* parent,
                              const CarLook& look);
/// The same at the scene root.
engine::GameObject& build_car(engine::Engine& engine, const CarLook& look);

/// Collider sizes every built car uses, whatever its shape and stats (tests and the track
/// builder rely on them); kMass is the reference car's mass (CarStats default).
struct CarDimensions {
  static constexpr float kMass = 1200.f;
  static constexpr glm::vec3 kChassisSize{1.7f, 0.7f, 4.0f};
  static constexpr glm::vec3 kTriggerSize{1.9f, 1.3f, 4.3f};
  /// Height of the car's origin above flat ground when it rests on its wheels (about).
  static constexpr float kRideHeight = 0.68f;
};

}  // namespace vehicle
