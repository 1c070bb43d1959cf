// The car builder: the object layout the game looks up, and eight bodies that differ.
#include "vehicle/car_setup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "vehicle/vehicle.h"

using namespace engine;

namespace {

// Builds cars with build_car in an empty scene and inspects the object tree by child name and
// component. No frame is stepped, so the checks see what the builder itself leaves behind, before
// any simulation. The fixture attaches the preferences store and loads the scene before a test
// creates objects. The store is declared before the engine, so it is destroyed after the engine
// that was given its address.
class CarSetupTest : public ::testing::Test {
 protected:
  CarSetupTest() {
    engine.set_prefs(&store);
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
  }
  MemorySaveStore store;
  Engine engine;
};

TEST_F(CarSetupTest, BuildsTheNamedPartsOfADrivableCar) {
  GameObject& holder = engine.create_object("Cars");
  vehicle::CarLook look;
  look.name = "Car3";
  look.body_color = {0.1f, 0.6f, 0.2f, 1.f};
  GameObject& car = vehicle::build_car(engine, &holder, look);
  EXPECT_EQ(car.name(), "Car3");
  EXPECT_EQ(car.parent(), &holder);

  auto* rb = car.get_component<RigidBody>();
  // The ASSERT form ends the test here, before the pointer is used on the next line.
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, vehicle::CarDimensions::kMass);
  auto* chassis = car.get_component<BoxCollider>();
  ASSERT_NE(chassis, nullptr);
  EXPECT_FALSE(chassis->is_trigger);
  auto* controller = car.get_component<vehicle::CarController>();
  ASSERT_NE(controller, nullptr);

  GameObject* shell = car.find_child("CarTrigger");
  ASSERT_NE(shell, nullptr);
  auto* trigger = shell->get_component<BoxCollider>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->is_trigger);
  // The trigger box must exceed the solid chassis box on every axis; equal sizes fail.
  for (int axis = 0; axis < 3; ++axis) EXPECT_GT(trigger->size[axis], chassis->size[axis]);

  // The order is part of the contract: controller->wheels uses the same indices, so swapping two
  // names here or in the builder breaks the match below.
  const char* wheels[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  for (int i = 0; i < 4; ++i) {
    GameObject* w = car.find_child(wheels[i]);
    ASSERT_NE(w, nullptr) << wheels[i];
    EXPECT_EQ(controller->wheels[std::size_t(i)].get(), w);
    ASSERT_NE(w->get_component<MeshRenderer>(), nullptr);
    // The rim chooser treats every child of a wheel as a rim variant.
    ASSERT_EQ(w->child_count(), 3u) << wheels[i];
    for (std::size_t r = 0; r < 3; ++r) {
      EXPECT_EQ(w->child(r)->name(), "Rim" + std::to_string(r));
      // Exactly one rim, Rim0, is active on a fresh wheel; otherwise several variants would be
      // drawn over one another.
      EXPECT_EQ(w->child(r)->active_self(), r == 0);
      EXPECT_NE(w->child(r)->get_component<MeshRenderer>(), nullptr);
    }
    // Left wheels on -x, front wheels on +z.
    glm::vec3 p = w->transform().local_position();
    // Even indices are left and the first two are front. Wheel_RL is index 2, so it needs x below
    // 0 and z not above 0.
    EXPECT_EQ(p.x < 0.f, i % 2 == 0) << wheels[i];
    EXPECT_EQ(p.z > 0.f, i < 2) << wheels[i];
  }
  // Rim variants differ from one another.
  GameObject* fl = car.find_child("Wheel_FL");
  // Compares mesh ids, so rims that merely share a mesh under different names collapse to one
  // entry and fail the count.
  std::set<std::uint64_t> rim_meshes;
  for (std::size_t r = 0; r < 3; ++r)
    rim_meshes.insert(fl->child(r)->get_component<MeshRenderer>()->mesh->id);
  EXPECT_EQ(rim_meshes.size(), 3u);

  EXPECT_NE(car.find_child("FrontLights"), nullptr);
  EXPECT_NE(car.find_child("BrakeLights"), nullptr);
  GameObject* cams = car.find_child("Cameras");
  ASSERT_NE(cams, nullptr);
  for (const char* n : {"cam1", "cam2", "cam3", "mainCam"}) {
    GameObject* c = cams->find_child(n);
    ASSERT_NE(c, nullptr) << n;
    EXPECT_NE(c->get_component<Camera>(), nullptr) << n;
    // mainCam alone starts active; the other three exist but are switched off.
    EXPECT_EQ(c->active_self(), std::string(n) == "mainCam") << n;
  }
  // mainCam sits behind and above the car.
  glm::vec3 behind = cams->find_child("mainCam")->transform().local_position();
  EXPECT_LT(behind.z, -2.f);
  EXPECT_GT(behind.y, 1.f);

  // Paint in the "Standard" shader's `_Color`.
  GameObject* body = car.find_child("Body");
  ASSERT_NE(body, nullptr);
  ASSERT_GT(body->child_count(), 1u);
  // The first child of Body is read as a painted part, so the builder must not put an unpainted
  // one in front of it.
  auto mat = body->child(0)->get_component<MeshRenderer>()->shared_material();
  ASSERT_NE(mat, nullptr);
  EXPECT_EQ(mat->shader(), "Standard");
  EXPECT_EQ(mat->get_color("_Color"), look.body_color);
}

TEST_F(CarSetupTest, CamerasCanBeLeftOut) {
  vehicle::CarLook look;
  look.cameras = false;
  GameObject& car = vehicle::build_car(engine, look);
  EXPECT_EQ(car.find_child("Cameras"), nullptr);
  EXPECT_EQ(car.parent(), nullptr);
}

TEST_F(CarSetupTest, EightShapesLookDifferent) {
  // Each outline lists the position and scale of every Body child, six numbers per child. Equal
  // outlines collapse in the set, so two shapes that differ only in colour, rotation or mesh would
  // fail the count.
  std::set<std::vector<float>> bodies;
  std::set<std::string> names;
  for (int shape = 0; shape < vehicle::kCarShapeCount; ++shape) {
    vehicle::CarLook look;
    look.shape = shape;
    // The cars pile up in one scene, but each lookup starts from its own car, so they do not mix.
    GameObject& car = vehicle::build_car(engine, look);
    std::vector<float> outline;
    GameObject* body = car.find_child("Body");
    for (std::size_t i = 0; i < body->child_count(); ++i) {
      const Transform& t = body->child(i)->transform();
      for (int a = 0; a < 3; ++a) {
        outline.push_back(t.local_position()[a]);
        outline.push_back(t.local_scale()[a]);
      }
    }
    bodies.insert(outline);
    names.insert(vehicle::car_shape_name(shape));
  }
  EXPECT_EQ(bodies.size(), std::size_t(vehicle::kCarShapeCount));
  EXPECT_EQ(names.size(), std::size_t(vehicle::kCarShapeCount));
  EXPECT_STREQ(vehicle::car_shape_name(vehicle::kCarShapeCount + 2), vehicle::car_shape_name(2));
  // Shape numbers wrap in both directions: with eight shapes, 10 gives shape 2 and -1 gives shape
  // 7. A bare C++ remainder would leave -1 negative.
  EXPECT_STREQ(vehicle::car_shape_name(-1), vehicle::car_shape_name(7));
}

}  // namespace
