// Cost of one physics step with one driving car on a track of 300 static boxes and 50 triggers:
// the engine's PhysicsWorld::step (sync, car forces, Bullet, write-back, enter events) against a
// bare Bullet world holding the same geometry and a car stepped with stepSimulation alone.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "vehicle/car_setup.h"
#include "vehicle/vehicle.h"

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr int kRows = 100;  // 3 boxes a row: road and two walls
constexpr float kRowLength = 10.f;
// 95 rows of 10 units give 950. The last road box ends at z = 995.1, so a car sent back at this
// point still has about 45 units of road ahead.
constexpr float kRestartZ = (kRows - 5) * kRowLength;

struct Box {
  glm::vec3 center;
  // Full edge lengths, while btBoxShape takes half extents, hence the 0.5f factor in RawWorld.
  glm::vec3 size;
  bool trigger;
};

std::vector<Box> track() {
  std::vector<Box> boxes;
  for (int r = 0; r < kRows; ++r) {
    float z = float(r) * kRowLength;
    // The extra 0.2 overlaps neighbouring road boxes so that the seams leave no gap. The top face
    // lies at y = 0.
    boxes.push_back({{0.f, -0.5f, z}, {10.f, 1.f, kRowLength + 0.2f}, false});
    boxes.push_back({{-5.5f, 0.5f, z}, {1.f, 2.f, kRowLength}, false});
    boxes.push_back({{5.5f, 0.5f, z}, {1.f, 2.f, kRowLength}, false});
    // x cycles through three lanes: row 0 gives -2, row 2 gives 2, row 4 gives 0.
    if (r % 2 == 0) boxes.push_back({{float(r % 3 - 1) * 2.f, 1.f, z}, {1.f, 1.f, 1.f}, true});
  }
  return boxes;
}

void BM_PhysicsWorldStep(benchmark::State& state) {
  // Declared before the engine, which is handed its address, so that it is destroyed after it.
  engine::MemorySaveStore store;
  engine::Engine e;
  e.set_prefs(&store);
  engine::GameObject* car = nullptr;
  // car stays null until this callback has run; the component lookups after load_scene_now depend
  // on that.
  e.register_scene(0, [&](engine::Scene&) {
    for (const Box& b : track()) {
      engine::GameObject& o = e.create_object(b.trigger ? "Coin" : "Track");
      o.transform().set_position(b.center);
      auto& c = o.add_component<engine::BoxCollider>();
      c.size = b.size;
      c.is_trigger = b.trigger;
    }
    car = &vehicle::build_car(e, vehicle::CarLook{});
    car->transform().set_position({0.f, 1.f, 5.f});
  });
  e.load_scene_now(0);
  // This input outlives the benchmark, so it is cleared here and again at the end to keep the
  // throttle from carrying over.
  vehicle::external_input() = {};
  vehicle::external_input().throttle = 1.f;
  auto* controller = car->get_component<vehicle::CarController>();
  auto* body = car->get_component<engine::RigidBody>();
  engine::PhysicsWorld& world = e.physics();
  // Two simulated seconds, untimed, let the car land and get moving before measurement starts.
  for (int i = 0; i < 120; ++i) e.step_frame(kDt);
  for (auto _ : state) {
    controller->FixedUpdate();  // the input the engine's fixed tick would gather
    world.step(kDt);
    if (car->transform().position().z > kRestartZ)
      body->move_to({0.f, 1.f, 5.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
  }
  state.counters["kmh"] = controller->speed;
  vehicle::external_input() = {};
}
BENCHMARK(BM_PhysicsWorldStep)->Repetitions(7)->ReportAggregatesOnly(true);

// The same track and a comparable car in Bullet alone: statics as static bodies, triggers as
// ghosts nobody reads, the car on Bullet's default vehicle raycaster.
struct RawWorld {
  // Member order matters: the world takes pointers to the members above it, so they must be built
  // first and destroyed last. The objects below it are destroyed before it, which is why the
  // destructor has to unregister them.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btGhostPairCallback ghost_callback;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  btCompoundShape chassis_shape{false};
  std::unique_ptr<btRigidBody> chassis;
  std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;

  RawWorld() {
    // Bullet fills a ghost's overlap list through this callback; without it the triggers would
    // cost less than real ones.
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_callback);
    world.setGravity(btVector3(0.f, -9.81f, 0.f));
    // Skips the per-step bounding box update of sleeping objects, which includes the static
    // bodies.
    world.setForceUpdateAllAabbs(false);
    for (const Box& b : track()) {
      auto shape = std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f);
      btTransform t(btQuaternion::getIdentity(), btVector3(b.center.x, b.center.y, b.center.z));
      if (b.trigger) {
        auto ghost = std::make_unique<btGhostObject>();
        ghost->setCollisionShape(shape.get());
        ghost->setWorldTransform(t);
        ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Triggers are never paired with static geometry, so the broadphase tracks them against
        // moving bodies such as the chassis.
        world.addCollisionObject(ghost.get(), btBroadphaseProxy::SensorTrigger,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        objects.push_back(std::move(ghost));
      } else {
        // Zero mass makes the body static.
        btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, shape.get());
        info.m_startWorldTransform = t;
        auto body = std::make_unique<btRigidBody>(info);
        world.addRigidBody(body.get());
        objects.push_back(std::move(body));
      }
      shapes.push_back(std::move(shape));
    }
    auto box = std::make_unique<btBoxShape>(btVector3(0.85f, 0.35f, 2.f));
    // The body's origin is its centre of mass, so raising the box by 0.25 puts the mass low in the
    // car.
    chassis_shape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.25f, 0)),
                                box.get());
    shapes.push_back(std::move(box));
    btVector3 inertia;
    chassis_shape.calculateLocalInertia(1200.f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1200.f, nullptr, &chassis_shape, inertia);
    // Wheel mounts start at y = 0.45 + 0.2 = 0.65. Suspension length plus radius reaches 0.73, so
    // the springs begin compressed by 0.08.
    info.m_startWorldTransform.setOrigin(btVector3(0.f, 0.45f, 5.f));
    chassis = std::make_unique<btRigidBody>(info);
    // A sleeping chassis would make the step cheaper and stop responding to the engine force.
    chassis->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(chassis.get());
    raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 20.f;
    tuning.m_maxSuspensionForce = 60000.f;
    vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < 4; ++i) {
      // Wheels 0 and 1 are the front pair at z = 1.3, 2 and 3 the rear; even indices sit at
      // negative x.
      btVector3 mount(i % 2 == 0 ? -0.8f : 0.8f, 0.2f, i < 2 ? 1.3f : -1.3f);
      vehicle->addWheel(mount, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.35f, 0.38f, tuning,
                        i < 2);
    }
    // As an action, the vehicle is updated inside stepSimulation, so its wheel rays and forces are
    // part of the measured time.
    world.addAction(vehicle.get());
  }
  // Runs before any member is destroyed, while the world and the objects it points to are all
  // still alive.
  ~RawWorld() {
    world.removeAction(vehicle.get());
    world.removeRigidBody(chassis.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
};

void BM_RawBulletStep(benchmark::State& state) {
  RawWorld raw;
  btRigidBody& chassis = *raw.chassis;
  auto drive = [&] {
    // On-off speed control: 1000 per wheel below 50 km/h, nothing above. The speed read is the one
    // left by the previous step.
    float force = raw.vehicle->getCurrentSpeedKmHour() < 50.f ? 1000.f : 0.f;
    for (int i = 0; i < 4; ++i) raw.vehicle->applyEngineForce(force, i);
  };
  for (int i = 0; i < 120; ++i) {
    drive();
    // Zero substeps makes Bullet advance exactly once by kDt, bypassing its time accumulator,
    // which could otherwise run no step or several.
    raw.world.stepSimulation(kDt, 0);
  }
  for (auto _ : state) {
    drive();
    raw.world.stepSimulation(kDt, 0);
    // Only the pose is reset; the velocity is kept, so the car goes on at its current speed
    // instead of accelerating from rest again.
    if (chassis.getWorldTransform().getOrigin().z() > kRestartZ) {
      btTransform t(btQuaternion::getIdentity(), btVector3(0.f, 0.45f, 5.f));
      chassis.setWorldTransform(t);
      chassis.setInterpolationWorldTransform(t);
    }
  }
  state.counters["kmh"] = raw.vehicle->getCurrentSpeedKmHour();
}
BENCHMARK(BM_RawBulletStep)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
