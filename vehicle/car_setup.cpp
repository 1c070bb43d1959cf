// Car building: one physical layout for every car (so all cars drive alike) dressed in one of
// eight bodies made of boxes.
#include "vehicle/car_setup.h"

#include <array>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "vehicle/vehicle.h"

namespace vehicle {
namespace {

using engine::GameObject;

enum Role { kPaint, kGlass, kTrim, kAccent };

struct BodyPart {
  const char* name;
  glm::vec3 center;
  glm::vec3 size;
  Role role;
};

struct BodyShape {
  const char* name;
  float half_length;  ///< where the lights go
  float light_height;
  std::vector<BodyPart> parts;
};

const std::array<BodyShape, kCarShapeCount>& shapes() {
  static const std::array<BodyShape, kCarShapeCount> kShapes = {{
      {"sedan",
       2.1f,
       0.05f,
       {{"Hull", {0.f, 0.f, 0.f}, {1.8f, 0.6f, 4.2f}, kPaint},
        {"Cabin", {0.f, 0.55f, -0.2f}, {1.6f, 0.5f, 2.0f}, kGlass},
        {"Roof", {0.f, 0.82f, -0.25f}, {1.5f, 0.06f, 1.6f}, kPaint}}},
      {"pickup",
       2.2f,
       0.1f,
       {{"Hull", {0.f, 0.05f, 0.f}, {1.8f, 0.7f, 4.4f}, kPaint},
        {"Cab", {0.f, 0.7f, 0.6f}, {1.7f, 0.65f, 1.5f}, kGlass},
        {"BedLeft", {-0.85f, 0.55f, -1.25f}, {0.1f, 0.3f, 1.9f}, kPaint},
        {"BedRight", {0.85f, 0.55f, -1.25f}, {0.1f, 0.3f, 1.9f}, kPaint},
        {"Tailgate", {0.f, 0.55f, -2.15f}, {1.8f, 0.3f, 0.1f}, kTrim}}},
      {"sports",
       2.15f,
       -0.05f,
       {{"Hull", {0.f, -0.05f, 0.f}, {1.9f, 0.45f, 4.3f}, kPaint},
        {"Cabin", {0.f, 0.35f, -0.3f}, {1.4f, 0.35f, 1.5f}, kGlass},
        {"Spoiler", {0.f, 0.55f, -1.95f}, {1.8f, 0.08f, 0.4f}, kTrim},
        {"SpoilerPostL", {-0.6f, 0.35f, -1.95f}, {0.08f, 0.35f, 0.1f}, kTrim},
        {"SpoilerPostR", {0.6f, 0.35f, -1.95f}, {0.08f, 0.35f, 0.1f}, kTrim},
        {"Stripe", {0.f, 0.18f, 1.2f}, {0.4f, 0.02f, 1.8f}, kAccent}}},
      {"suv",
       2.15f,
       0.2f,
       {{"Hull", {0.f, 0.1f, 0.f}, {1.9f, 0.9f, 4.3f}, kPaint},
        {"Cabin", {0.f, 0.85f, -0.1f}, {1.8f, 0.6f, 2.8f}, kGlass},
        {"RoofRack", {0.f, 1.2f, -0.1f}, {1.5f, 0.06f, 2.2f}, kTrim},
        {"Bumper", {0.f, -0.25f, 2.2f}, {1.9f, 0.25f, 0.15f}, kTrim}}},
      {"buggy",
       1.9f,
       0.1f,
       {{"Floor", {0.f, -0.1f, 0.f}, {1.4f, 0.2f, 3.2f}, kTrim},
        {"Nose", {0.f, 0.1f, 1.45f}, {1.2f, 0.35f, 0.9f}, kPaint},
        {"Seat", {0.f, 0.15f, -0.3f}, {0.8f, 0.3f, 0.8f}, kAccent},
        {"PostFL", {-0.65f, 0.5f, 0.7f}, {0.08f, 1.0f, 0.08f}, kTrim},
        {"PostFR", {0.65f, 0.5f, 0.7f}, {0.08f, 1.0f, 0.08f}, kTrim},
        {"PostRL", {-0.65f, 0.5f, -0.8f}, {0.08f, 1.0f, 0.08f}, kTrim},
        {"PostRR", {0.65f, 0.5f, -0.8f}, {0.08f, 1.0f, 0.08f}, kTrim},
        {"CageRoof", {0.f, 1.0f, -0.05f}, {1.4f, 0.08f, 1.6f}, kPaint},
        {"Engine", {0.f, 0.2f, -1.5f}, {1.0f, 0.5f, 0.7f}, kTrim}}},
      {"muscle",
       2.3f,
       0.05f,
       {{"Hull", {0.f, 0.f, 0.f}, {1.9f, 0.65f, 4.6f}, kPaint},
        {"Cabin", {0.f, 0.55f, -0.4f}, {1.5f, 0.45f, 1.7f}, kGlass},
        {"Scoop", {0.f, 0.4f, 1.2f}, {0.5f, 0.15f, 0.8f}, kTrim},
        {"StripeL", {-0.25f, 0.33f, 0.5f}, {0.18f, 0.02f, 3.4f}, kAccent},
        {"StripeR", {0.25f, 0.33f, 0.5f}, {0.18f, 0.02f, 3.4f}, kAccent}}},
      {"truck",
       2.2f,
       0.1f,
       {{"Hull", {0.f, 0.f, 0.f}, {1.9f, 0.6f, 4.4f}, kTrim},
        {"Cab", {0.f, 0.8f, 1.1f}, {1.9f, 1.0f, 1.6f}, kPaint},
        {"Windscreen", {0.f, 1.0f, 1.92f}, {1.7f, 0.45f, 0.05f}, kGlass},
        {"Cargo", {0.f, 0.9f, -0.9f}, {1.9f, 1.2f, 2.5f}, kAccent}}},
      {"van",
       2.2f,
       0.1f,
       {{"Hull", {0.f, 0.4f, 0.f}, {1.9f, 1.4f, 4.4f}, kPaint},
        {"Windscreen", {0.f, 0.8f, 2.21f}, {1.7f, 0.5f, 0.05f}, kGlass},
        {"WindowL", {-0.96f, 0.8f, 0.5f}, {0.04f, 0.4f, 1.8f}, kGlass},
        {"WindowR", {0.96f, 0.8f, 0.5f}, {0.04f, 0.4f, 1.8f}, kGlass},
        {"Bumper", {0.f, -0.25f, 2.2f}, {1.9f, 0.2f, 0.15f}, kTrim}}},
  }};
  return kShapes;
}

std::shared_ptr<engine::Material> material(const char* name, glm::vec4 color) {
  auto m = std::make_shared<engine::Material>("Standard");
  m->set_name(name);
  m->set_color(color);
  return m;
}

GameObject& visual(engine::Engine& e, GameObject& parent, const std::string& name, glm::vec3 pos,
                   glm::vec3 scale, std::shared_ptr<engine::Mesh> mesh,
                   std::shared_ptr<engine::Material> mat) {
  GameObject& o = e.create_object(name, &parent);
  o.transform().set_local_position(pos);
  o.transform().set_local_scale(scale);
  auto& r = o.add_component<engine::MeshRenderer>();
  r.mesh = std::move(mesh);
  r.shared_materials.push_back(std::move(mat));
  return o;
}

GameObject& camera_view(engine::Engine& e, GameObject& parent, const char* name, glm::vec3 pos,
                        glm::vec3 euler, bool shown) {
  GameObject& o = e.create_object(name, &parent);
  o.transform().set_local_position(pos);
  o.transform().set_local_euler_angles(euler);
  o.add_component<engine::Camera>();
  o.set_active(shown);
  return o;
}

}  // namespace

const char* car_shape_name(int shape) {
  return shapes()[std::size_t(((shape % kCarShapeCount) + kCarShapeCount) % kCarShapeCount)].name;
}

GameObject& build_car(engine::Engine& e, const CarLook& look) {
  return build_car(e, nullptr, look);
}

GameObject& build_car(engine::Engine& e, GameObject* parent, const CarLook& look) {
  const BodyShape& shape =
      shapes()[std::size_t(((look.shape % kCarShapeCount) + kCarShapeCount) % kCarShapeCount)];
  GameObject& car = e.create_object(look.name, parent);

  auto& body = car.add_component<engine::RigidBody>();
  body.mass = CarDimensions::kMass;
  // Drag is the controller's; a low centre of mass keeps the car on its wheels.
  body.linear_damping = 0.f;
  body.angular_damping = 0.1f;
  body.center_of_mass_offset = {0.f, -0.25f, 0.f};
  auto& chassis = car.add_component<engine::BoxCollider>();
  chassis.size = CarDimensions::kChassisSize;

  GameObject& shell = e.create_object("CarTrigger", &car);
  shell.transform().set_local_position({0.f, 0.15f, 0.f});
  auto& trigger = shell.add_component<engine::BoxCollider>();
  trigger.is_trigger = true;
  trigger.size = CarDimensions::kTriggerSize;

  // Materials of this car.
  glm::vec4 paint = look.body_color;
  glm::vec4 accent = glm::mix(paint, glm::vec4(1.f), 0.55f);
  accent.a = 1.f;
  std::shared_ptr<engine::Material> mats[4] = {
      material("CarPaint", paint), material("CarGlass", {0.12f, 0.16f, 0.22f, 1.f}),
      material("CarTrim", {0.15f, 0.15f, 0.16f, 1.f}), material("CarAccent", accent)};

  GameObject& body_group = e.create_object("Body", &car);
  auto cube = engine::cube_mesh();
  for (const BodyPart& p : shape.parts)
    visual(e, body_group, p.name, p.center, p.size, cube, mats[p.role]);

  auto& controller = car.add_component<CarController>();
  controller.wheel_half_extents = {0.8f, -0.05f, 1.3f};
  controller.wheel_radius = 0.38f;
  controller.suspension_rest = 0.35f;

  // Wheels: the tyre is the wheel object itself, turned so the cylinder's axis is the axle; its
  // children are only the rim variants (the rim chooser counts on that).
  auto tyre_mat = material("Tyre", {0.05f, 0.05f, 0.05f, 1.f});
  auto tyre_mesh = engine::cylinder_mesh(24);
  struct RimLook {
    std::shared_ptr<engine::Mesh> mesh;
    float radius;
    glm::vec4 color;
  };
  const RimLook rims[3] = {{engine::cylinder_mesh(24), 0.62f, {0.78f, 0.8f, 0.82f, 1.f}},
                           {engine::cylinder_mesh(6), 0.7f, {0.2f, 0.2f, 0.22f, 1.f}},
                           {engine::cylinder_mesh(10), 0.76f, {0.85f, 0.68f, 0.2f, 1.f}}};
  std::shared_ptr<engine::Material> rim_mats[3];
  for (int r = 0; r < 3; ++r) rim_mats[r] = material("Rim", rims[r].color);
  const char* wheel_names[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  const glm::vec3 h = controller.wheel_half_extents;
  const float diameter = 2.f * controller.wheel_radius;
  for (int i = 0; i < 4; ++i) {
    glm::vec3 pos{i % 2 == 0 ? -h.x : h.x, h.y - controller.suspension_rest, i < 2 ? h.z : -h.z};
    GameObject& wheel =
        visual(e, car, wheel_names[i], pos, {diameter, 0.3f, diameter}, tyre_mesh, tyre_mat);
    wheel.transform().set_local_euler_angles({0.f, 0.f, 90.f});
    for (int r = 0; r < 3; ++r) {
      GameObject& rim = visual(e, wheel, "Rim" + std::to_string(r), glm::vec3(0.f),
                               {rims[r].radius, 1.06f, rims[r].radius}, rims[r].mesh, rim_mats[r]);
      rim.set_active(r == 0);
    }
    controller.wheels[std::size_t(i)] = wheel;
  }

  // Lights.
  auto front_mat = material("FrontLight", {1.f, 0.97f, 0.8f, 1.f});
  auto brake_mat = material("BrakeLight", {0.9f, 0.05f, 0.05f, 1.f});
  GameObject& front = e.create_object("FrontLights", &car);
  GameObject& back = e.create_object("BrakeLights", &car);
  for (int side = 0; side < 2; ++side) {
    float x = side == 0 ? -0.62f : 0.62f;
    visual(e, front, side == 0 ? "FrontLightL" : "FrontLightR",
           {x, shape.light_height, shape.half_length + 0.01f}, {0.35f, 0.14f, 0.05f}, cube,
           front_mat);
    visual(e, back, side == 0 ? "BrakeLightL" : "BrakeLightR",
           {x, shape.light_height, -shape.half_length - 0.01f}, {0.35f, 0.12f, 0.05f}, cube,
           brake_mat);
  }

  if (look.cameras) {
    GameObject& cams = e.create_object("Cameras", &car);
    camera_view(e, cams, "cam1", {0.f, 0.75f, 0.9f}, {4.f, 0.f, 0.f}, false);
    camera_view(e, cams, "cam2", {0.f, 4.5f, -11.f}, {16.f, 0.f, 0.f}, false);
    camera_view(e, cams, "cam3", {4.5f, 1.2f, 0.5f}, {5.f, -90.f, 0.f}, false);
    camera_view(e, cams, "mainCam", {0.f, 2.4f, -6.5f}, {12.f, 0.f, 0.f}, true);
  }
  return car;
}

}  // namespace vehicle
