// The wheel raycaster against Bullet's own ray test on the same world: solid boxes at many
// angles, a trigger on the road, a body made of two boxes, the chassis itself, and wheel rays of
// a tilted car over all of it. Both must give exactly the same answer: hit or miss, the object
// hit, its point and normal (the car's runs depend on them to the last bit).
#include "vehicle/wheel_raycaster.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <random>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/process_state.h"

using namespace engine;

namespace {

// Bullet's closest-hit callback with its group and mask test replaced by the caster's own
// wanted(). Both sides then choose from the same objects, so a mismatch comes from the ray
// geometry. The caster is held by reference and must outlive the callback.
struct Reference final : btCollisionWorld::ClosestRayResultCallback {
  Reference(const btVector3& from, const btVector3& to, const vehicle::WheelRaycaster& caster)
      : ClosestRayResultCallback(from, to), caster_(caster) {
    m_collisionFilterGroup = PhysicsWorld::kGroupQuery;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return caster_.wanted(*proxy); }
  const vehicle::WheelRaycaster& caster_;
};

class WheelRaycasterTest : public ::testing::Test {
 protected:
  WheelRaycasterTest() {
    reset_process_state();
    engine.set_prefs(&store);
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
    auto box = [&](const char* name, glm::vec3 at, glm::vec3 size, glm::vec3 euler,
                   bool trigger = false) -> GameObject& {
      GameObject& o = engine.create_object(name);
      o.transform().set_position(at);
      o.transform().set_euler_angles(euler);
      auto& c = o.add_component<BoxCollider>();
      c.size = size;
      c.is_trigger = trigger;
      return o;
    };
    // The top face lies at y = 0 and reaches 10 units from the centre, so cars placed within 7
    // units still have their wheels above it.
    road_ = &box("Road", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f}, {0.f, 0.f, 0.f});
    box("Ramp", {3.f, 0.f, 2.f}, {4.f, 0.6f, 5.f}, {-15.f, 30.f, 0.f});
    box("Bank", {-4.f, 0.1f, -3.f}, {3.f, 0.5f, 6.f}, {0.f, 10.f, 25.f});
    box("Kerb", {0.f, 0.05f, -6.f}, {8.f, 0.3f, 0.5f}, {0.f, 45.f, 0.f});
    // Fills y = 0 to 0.8 directly on the road, so a wheel ray there has to pass through the
    // trigger to reach the ground.
    trigger_ = &box("Coin", {0.f, 0.4f, 0.f}, {6.f, 0.8f, 6.f}, {0.f, 0.f, 0.f}, true);
    GameObject& crate = engine.create_object("Crate");
    crate.transform().set_position({-2.f, 0.3f, 4.f});
    crate.transform().set_euler_angles({0.f, 20.f, 0.f});
    auto& crate_body = crate.add_component<RigidBody>();
    crate_body.set_kinematic(true);
    // Both boxes hang under one RigidBody, rolled by -12 and 12 (x * 20), with a narrow gap
    // between them.
    for (float x : {-0.6f, 0.6f}) {
      GameObject& part = engine.create_object("Part", &crate);
      part.transform().set_local_position({x, 0.f, 0.f});
      part.transform().set_local_euler_angles({0.f, 0.f, x * 20.f});
      part.add_component<BoxCollider>().size = {1.f, 0.6f, 1.5f};
    }
    GameObject& car = engine.create_object("Car");
    car.transform().set_position({0.f, 1.f, 0.f});
    chassis_ = &car.add_component<RigidBody>();
    // Kinematic, so gravity does not move the car and its pose changes only through move_to.
    chassis_->set_kinematic(true);
    car.add_component<BoxCollider>().size = {1.8f, 0.6f, 4.f};
    engine.step_frame(1.f / 60.f);  // the settings above reach the world
  }
  ~WheelRaycasterTest() override { reset_process_state(); }

  // Declared before the engine, which keeps a pointer to it: members are destroyed in reverse
  // order, so the store goes last.
  MemorySaveStore store;
  Engine engine;
  GameObject* road_ = nullptr;
  GameObject* trigger_ = nullptr;
  RigidBody* chassis_ = nullptr;
};

TEST_F(WheelRaycasterTest, AgreesWithBulletsRayTestUnderATiltedCar) {
  btRigidBody* body = chassis_->bullet_body();
  ASSERT_NE(body, nullptr);
  btCollisionWorld& world = *engine.physics().bullet_world();
  // Must be declared before the vehicle, which keeps a raw pointer to it.
  vehicle::WheelRaycaster caster(world, body);
  btRaycastVehicle::btVehicleTuning tuning;
  btRaycastVehicle car(tuning, body, &caster);
  car.setCoordinateSystem(0, 1, 2);
  // The mounts lie inside the chassis box (0.8 < 0.9, 0.1 < 0.3, 1.3 < 2), so each ray starts
  // within the car's own collider.
  for (float x : {-0.8f, 0.8f})
    for (float z : {-1.3f, 1.3f})
      car.addWheel(btVector3(x, -0.1f, z), btVector3(0.f, -1.f, 0.f), btVector3(-1.f, 0.f, 0.f),
                   0.35f, 0.38f, tuning, z > 0.f);

  const btCollisionObject* trigger_object = trigger_->get_component<BoxCollider>()->bullet_object();
  // The fixed seed repeats the same poses on each run, though another standard library may map the
  // numbers differently.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> across(-7.f, 7.f), height(0.2f, 1.1f), tilt(-35.f, 35.f),
      yaw(0.f, 360.f);
  int hits = 0, over_trigger = 0, rays = 0;
  for (int pose = 0; pose < 400; ++pose) {
    chassis_->move_to({across(rng), height(rng), across(rng)},
                      glm::quat(glm::radians(glm::vec3(tilt(rng), yaw(rng), tilt(rng)))));
    // Repeated for each pose, after the move and before the casts, because the prepared bounds
    // belong to the car's current place.
    caster.prepare(car);
    for (int i = 0; i < car.getNumWheels(); ++i) {
      // Refreshes only the wheel's world hard point and direction, from the uninterpolated chassis
      // pose; no suspension or tyre forces are run.
      car.updateWheelTransform(i, false);
      const btWheelInfo& w = car.getWheelInfo(i);
      const btVector3 from = w.m_raycastInfo.m_hardPointWS;
      // The same length Bullet's vehicle casts: rest length plus radius, 0.35 + 0.38 = 0.73.
      const btVector3 to = from + w.m_raycastInfo.m_wheelDirectionWS *
                                      (w.getSuspensionRestLength() + w.m_wheelsRadius);
      Reference ref(from, to, caster);
      world.rayTest(from, to, ref);
      // Bullet's default vehicle raycaster also counts a closest hit without contact response as a
      // miss.
      const bool ref_hit = ref.hasHit() && ref.m_collisionObject->hasContactResponse();
      btVehicleRaycaster::btVehicleRaycasterResult got;
      void* hit = caster.castRay(from, to, got);
      ++rays;
      {
        // A separate ray that admits triggers and does not stop at the closest hit, to count how
        // often the coin really was in the way.
        btCollisionWorld::AllHitsRayResultCallback all(from, to);
        all.m_collisionFilterGroup = PhysicsWorld::kGroupQuery | PhysicsWorld::kGroupTrigger;
        world.rayTest(from, to, all);
        for (int k = 0; k < all.m_collisionObjects.size(); ++k)
          if (all.m_collisionObjects[k] == trigger_object) ++over_trigger;
      }
      // Fatal on mismatch, since the comparisons below need a hit on both sides.
      ASSERT_EQ(hit != nullptr, ref_hit) << "pose " << pose << " wheel " << i;
      if (!hit) continue;
      ++hits;
      EXPECT_EQ(hit, ref.m_collisionObject);
      // The reference filters through the same wanted(), so agreement alone would not prove that
      // triggers are skipped.
      EXPECT_NE(hit, trigger_object);
      EXPECT_EQ(got.m_distFraction, ref.m_closestHitFraction);
      // The callback's normal is not guaranteed unit length, while the caster's is compared as a
      // unit vector.
      const btVector3 normal = ref.m_hitNormalWorld.normalized();
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(got.m_hitPointInWorld[k], ref.m_hitPointWorld[k]);
        EXPECT_EQ(got.m_hitNormalInWorld[k], normal[k]);
      }
    }
  }
  // The poses covered what they are for.
  EXPECT_GT(hits, rays / 3);
  // 400 poses with four wheels give 1600 rays: over 533 must hit and at least one must miss, so
  // both outcomes are compared.
  EXPECT_LT(hits, rays);
  EXPECT_GT(over_trigger, 20);
}

// Prepares the caster for a car high above the scene, then casts a ray near the ground: the
// prepared bounds may speed up a cast but must not limit its answer.
TEST_F(WheelRaycasterTest, ARayOutsideThePreparedBoundsStillHits) {
  btRigidBody* body = chassis_->bullet_body();
  btCollisionWorld& world = *engine.physics().bullet_world();
  vehicle::WheelRaycaster caster(world, body);
  btRaycastVehicle::btVehicleTuning tuning;
  btRaycastVehicle car(tuning, body, &caster);
  car.addWheel(btVector3(0.f, 0.f, 0.f), btVector3(0.f, -1.f, 0.f), btVector3(-1.f, 0.f, 0.f),
               0.35f, 0.38f, tuning, true);
  chassis_->move_to({0.f, 30.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
  caster.prepare(car);
  btVehicleRaycaster::btVehicleRaycasterResult got;
  // Clear of the ramp, coin and crate, this ray crosses the road's top halfway down, at y = 0 with
  // the normal pointing up.
  void* hit = caster.castRay(btVector3(8.f, 2.f, 8.f), btVector3(8.f, -2.f, 8.f), got);
  EXPECT_EQ(hit, road_->get_component<BoxCollider>()->bullet_object());
  EXPECT_NEAR(got.m_hitPointInWorld.y(), 0.f, 5e-3f);
  EXPECT_NEAR(got.m_hitNormalInWorld.y(), 1.f, 1e-3f);
}

}  // namespace
