// The built car on flat ground: acceleration to the speed limit, braking, steering sign, boost
// values, on-screen buttons, wheels over a low trigger, wheel visuals and the chase camera.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "vehicle/car_setup.h"
#include "vehicle/vehicle.h"

using namespace engine;
using vehicle::CarController;

namespace {

// Drives a built car over flat ground in fixed steps of 1/60 s and checks how it moves, what input
// it applies and how its wheels and camera follow. A test sets the process-wide
// vehicle::external_input, steps frames, then reads the rigid body, the controller or the
// transforms. The ground must exist before spawn, which lets the car settle under whatever input
// is set at that moment. Tests that compare several runs load scene 0 again and rebuild the ground
// for each run.
constexpr float kTick = 1.f / 60.f;

class CarTest : public ::testing::Test {
 protected:
  // Process state is reset before anything is built, so input left held by an earlier test cannot
  // drive this car.
  CarTest() {
    engine::reset_process_state();
    engine.set_prefs(&store);
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
    GameObject& ground = engine.create_object("Ground");
    // The box is 1 m thick and centred at -0.5, which puts its top at y = 0; heights in the tests
    // are therefore heights above the ground.
    ground.transform().set_position({0.f, -0.5f, 0.f});
    ground.add_component<BoxCollider>().size = {600.f, 1.f, 600.f};
  }
  // The body of the destructor runs before the members are destroyed, so the reset happens while
  // the engine still exists.
  ~CarTest() override { engine::reset_process_state(); }

  CarController& spawn(glm::vec3 pos = {0.f, 1.f, 0.f}) {
    GameObject& car = vehicle::build_car(engine, vehicle::CarLook{});
    car.transform().set_position(pos);
    run(1.f);  // settle on the springs
    return *car.get_component<CarController>();
  }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose one: 0.3 s gives 18 frames.
    int frames = int(seconds * 60.f + 0.5f);
    for (int i = 0; i < frames; ++i) engine.step_frame(kTick);
  }
  // Only the part of the velocity along the car's nose counts: sliding sideways adds nothing and
  // reversing gives a negative value. The factor 3.6 turns m/s into km/h.
  static float kmh(const CarController& car) {
    return glm::dot(car.game_object().get_component<RigidBody>()->velocity(),
                    car.transform().forward()) *
           3.6f;
  }
  // Drives with full throttle until `target` km/h; returns the time it took (or -1).
  float accelerate_to(CarController& car, float target, float limit_s) {
    // The throttle stays held on return, whether or not the target was reached; callers either
    // drive on with it or clear the input.
    vehicle::external_input().throttle = 1.f;
    for (int i = 0; i < int(limit_s * 60.f); ++i) {
      engine.step_frame(kTick);
      // The frame has already been stepped, hence i + 1. Success on the first frame gives 1/60 s,
      // so a reached target is always above 0 and cannot be confused with -1.
      if (kmh(car) >= target) return float(i + 1) * kTick;
    }
    return -1.f;
  }

  MemorySaveStore store;
  Engine engine;
};

TEST_F(CarTest, RestsLevelOnItsWheelsAtRideHeight) {
  CarController& car = spawn();
  run(1.f);
  EXPECT_NEAR(car.transform().position().y, vehicle::CarDimensions::kRideHeight, 0.05f);
  // An up component of 0.999 allows a tilt of about 2.6 degrees.
  EXPECT_GT(car.transform().up().y, 0.999f);
  EXPECT_LT(std::fabs(kmh(car)), 0.2f);
}

TEST_F(CarTest, ReachesFiftyInAboutFourSecondsAndHoldsTheLimit) {
  CarController& car = spawn();
  // The target is 1 km/h under the default limit of 50, because the car need only hold the limit
  // to within 2 km/h. A timeout returns -1 and fails the lower bound.
  float t = accelerate_to(car, 49.f, 10.f);
  EXPECT_GT(t, 3.5f);
  EXPECT_LT(t, 5.5f);
  float top = 0.f;
  // Ten more seconds with the throttle still held from accelerate_to, long enough to show an
  // overshoot or a sag.
  for (int i = 0; i < 600; ++i) {
    engine.step_frame(kTick);
    top = std::max(top, kmh(car));
  }
  EXPECT_LE(top, car.maxspeed + 1.5f);
  EXPECT_GE(kmh(car), car.maxspeed - 2.f);
  EXPECT_NEAR(car.speed, kmh(car), 0.5f);
  EXPECT_NEAR(car.transform().position().x, 0.f, 0.5f);  // straight on
}

TEST_F(CarTest, BrakeBringsTheCarToRest) {
  CarController& car = spawn();
  ASSERT_GT(accelerate_to(car, 45.f, 10.f), 0.f);
  // Releases the throttle first; otherwise the brake would be tested against a driving engine.
  vehicle::external_input() = {};
  vehicle::external_input().brake = 1.f;
  const float start_z = car.transform().position().z;
  int frames = 0;
  // The frame cap turns a car that never stops into a failed time check (600 frames are 10 s)
  // instead of an endless loop.
  while (kmh(car) > 0.5f && frames < 600) {
    engine.step_frame(kTick);
    ++frames;
  }
  // 45 km/h is 12.5 m/s, which at about 7 m/s^2 takes about 1.8 s to lose.
  EXPECT_LT(frames * kTick, 2.5f);
  // 45 km/h at about 7 m/s^2: about 11 m.
  EXPECT_LT(car.transform().position().z - start_z, 16.f);
  const glm::vec3 stopped = car.transform().position();
  run(0.3f);  // still braking, not reversing yet
  EXPECT_LT(glm::length(car.transform().position() - stopped), 0.05f);
}

TEST_F(CarTest, HeldBrakeAtRestReversesSlowly) {
  CarController& car = spawn();
  vehicle::external_input().brake = 1.f;
  run(4.f);
  EXPECT_LT(car.transform().position().z, -2.f);
  // Reverse speed is negative here, so this caps it at 21 km/h backwards.
  EXPECT_GT(kmh(car), -21.f);
}

TEST_F(CarTest, SteeringTurnsTheWayTheInputAsks) {
  for (float steer : {-1.f, 1.f}) {
    // spawn steps frames, so throttle and steering left from the first direction would already
    // move the second car while it settles.
    engine::reset_process_state();
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
    GameObject& ground = engine.create_object("Ground");
    ground.transform().set_position({0.f, -0.5f, 0.f});
    ground.add_component<BoxCollider>().size = {600.f, 1.f, 600.f};
    CarController& car = spawn();
    const glm::vec3 right = car.transform().right();
    ASSERT_GT(accelerate_to(car, 30.f, 10.f), 0.f);
    vehicle::external_input().steer = steer;
    run(1.5f);
    // The right axis was taken before the turn, so this is the sine of the heading change.
    // Multiplied by the steer sign, one threshold serves both directions: 0.3 is about 17 degrees
    // to the side asked for.
    float side = glm::dot(car.transform().forward(), right);
    EXPECT_GT(side * steer, 0.3f) << "steer " << steer;
    EXPECT_GT(car.transform().up().y, 0.9f) << "steer " << steer;  // still on its wheels
    EXPECT_NEAR(car.applied_input().steer, steer, 1e-6f);
  }
}

TEST_F(CarTest, SteerAngleNarrowsWithSpeed) {
  // Turning circle at full lock: tighter when slow.
  auto heading_change = [&](float speed_kmh) {
    // Process state is not reset between the two runs; the lambda clears the external input at its
    // end so that the next spawn settles without it.
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
    GameObject& ground = engine.create_object("Ground");
    ground.transform().set_position({0.f, -0.5f, 0.f});
    ground.add_component<BoxCollider>().size = {600.f, 1.f, 600.f};
    CarController& car = spawn();
    // The limit equals the test speed, so the throttle can stay held and keep the speed near it
    // through the turn.
    car.maxspeed = speed_kmh;
    accelerate_to(car, speed_kmh - 1.f, 10.f);
    vehicle::external_input().steer = 1.f;
    float distance = 0.f;
    glm::vec3 last = car.transform().position();
    const glm::vec3 f0 = car.transform().forward();
    // Heading is compared over the same 12 m of path, not the same time, since the faster car
    // covers more ground per second. The held throttle keeps the car moving so that the distance
    // is reached.
    while (distance < 12.f) {
      engine.step_frame(kTick);
      distance += glm::length(car.transform().position() - last);
      last = car.transform().position();
    }
    vehicle::external_input() = {};
    // Rounding can push the dot product slightly past 1, where acos returns NaN; the clamp
    // prevents that.
    return std::acos(std::clamp(glm::dot(f0, car.transform().forward()), -1.f, 1.f));
  };
  float slow = heading_change(15.f);
  float fast = heading_change(45.f);
  EXPECT_GT(slow, fast * 1.3f);
}

TEST_F(CarTest, FullLockAtBoostSpeedNeitherSpinsNorRolls) {
  CarController& car = spawn();
  // Raising only the limit makes the car work up to this speed on its engine, without the push
  // that the boost gives.
  car.maxspeed = 100.f;
  ASSERT_GT(accelerate_to(car, 95.f, 15.f), 0.f);
  vehicle::external_input().steer = 1.f;
  float worst_slip = 0.f, lowest_up = 1.f;
  for (int i = 0; i < 180; ++i) {
    engine.step_frame(kTick);
    glm::vec3 v = car.game_object().get_component<RigidBody>()->velocity();
    // Slip is the angle between the direction of travel and the nose; the worst frame of the 3 s
    // counts, not the last one.
    worst_slip = std::max(
        worst_slip,
        std::acos(std::clamp(glm::dot(glm::normalize(v), car.transform().forward()), -1.f, 1.f)));
    lowest_up = std::min(lowest_up, car.transform().up().y);
  }
  EXPECT_LT(glm::degrees(worst_slip), 10.f);
  EXPECT_GT(lowest_up, 0.95f);
  EXPECT_GT(kmh(car), 80.f);
}

TEST_F(CarTest, JumpsARampAndLandsOnItsWheels) {
  for (float degrees : {15.f, 25.f}) {
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
    GameObject& ground = engine.create_object("Ground");
    ground.transform().set_position({0.f, -0.5f, 0.f});
    ground.add_component<BoxCollider>().size = {600.f, 1.f, 600.f};
    // An 8 m ramp whose low end meets the ground 56 m ahead.
    const float a = glm::radians(degrees);
    GameObject& ramp = engine.create_object("Ramp");
    // The negative angle about x lifts the far (+z) end, so the car drives up the slope.
    ramp.transform().set_rotation(glm::angleAxis(-a, glm::vec3(1.f, 0.f, 0.f)));
    // Half the length times the sine raises the centre; half the thickness times the cosine lowers
    // it, so the top face, not the middle of the slab, meets y = 0 at the low end. At 25 degrees:
    // 1.69 - 0.23 = 1.46 m.
    ramp.transform().set_position({0.f, 4.f * std::sin(a) - 0.25f * std::cos(a), 60.f});
    ramp.add_component<BoxCollider>().size = {6.f, 0.5f, 8.f};
    CarController& car = spawn();
    vehicle::external_input().throttle = 1.f;
    float highest = 0.f;
    for (int i = 0; i < 600; ++i) {
      engine.step_frame(kTick);
      highest = std::max(highest, car.transform().position().y);
    }
    vehicle::external_input() = {};
    // The upper edge of the 15 degree ramp is at 8 sin 15 = 2.07 m, so 3 m is well above it.
    EXPECT_GT(highest, 3.f) << degrees;
    EXPECT_GT(car.transform().position().z, 90.f) << degrees;  // well past the ramp
    EXPECT_GT(car.transform().up().y, 0.99f) << degrees;
    EXPECT_NEAR(car.transform().position().y, vehicle::CarDimensions::kRideHeight, 0.05f);
  }
}

TEST_F(CarTest, BoostInputAppliesBoostedValuesWhileHeldAndNormalOnRelease) {
  CarController& car = spawn();
  vehicle::external_input().nitro = true;
  // One frame must be enough for the raised limit, the doubled torque and the speed itself.
  engine.step_frame(kTick);
  EXPECT_FLOAT_EQ(car.maxspeed, 100.f);
  EXPECT_FLOAT_EQ(car.engineTorque, 4000.f);
  EXPECT_GT(kmh(car), 90.f);  // pushed to the boost speed at once
  run(1.f);
  EXPECT_GT(kmh(car), 90.f);
  vehicle::external_input().nitro = false;
  engine.step_frame(kTick);
  EXPECT_FLOAT_EQ(car.maxspeed, 50.f);
  EXPECT_FLOAT_EQ(car.engineTorque, 2000.f);
  // The limit drops back within a frame but the speed does not: with no throttle the car gets 5 s
  // to come down below 60.
  run(5.f);
  EXPECT_LT(kmh(car), 60.f);  // the limiter brings it back towards the limit
}

TEST_F(CarTest, RaisingSpeedByCodePushesTheCarAndEngineTorqueScalesDrive) {
  CarController& car = spawn();
  car.maxspeed = 100.f;
  // Writing speed from outside is a command: the next step must give the body that velocity, after
  // which the field reports the measured speed again. The limit is raised first so that 100 is not
  // above it.
  car.speed = 100.f;
  engine.step_frame(kTick);
  EXPECT_NEAR(kmh(car), 100.f, 3.f);
  EXPECT_NEAR(car.speed, kmh(car), 1.f);

  // Twice the torque: about twice the early acceleration.
  auto speed_after_one_second = [&](float torque) {
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
    GameObject& ground = engine.create_object("Ground");
    ground.transform().set_position({0.f, -0.5f, 0.f});
    ground.add_component<BoxCollider>().size = {600.f, 1.f, 600.f};
    CarController& c = spawn();
    c.engineTorque = torque;
    // Far above what one second of throttle reaches, so the limiter does not flatten the
    // difference between the two torques.
    c.maxspeed = 200.f;
    vehicle::external_input().throttle = 1.f;
    run(1.f);
    vehicle::external_input() = {};
    return kmh(c);
  };
  float normal = speed_after_one_second(2000.f);
  float strong = speed_after_one_second(4000.f);
  EXPECT_GT(strong, normal * 1.7f);
  EXPECT_LT(strong, normal * 2.3f);
}

TEST_F(CarTest, OnScreenButtonsDriveTheCarAndCombineWithExternalInput) {
  GameObject& ui = engine.create_object("Buttons");
  auto& manager = ui.add_component<vehicle::MobileButtonsManager>();
  // Adding the component is enough to make it the process-wide Instance; no further call is
  // needed.
  ASSERT_EQ(vehicle::MobileButtonsManager::Instance.get(), &manager);
  auto make = [&](const char* name) {
    GameObject& o = engine.create_object(name, &ui);
    Button& b = o.add_component<Button>();
    o.add_component<vehicle::ButtonControl>();
    return &b;
  };
  Button* accel = make("Accelerator");
  Button* left = make("Left");
  manager.accelerator = accel->game_object().get_component<vehicle::ButtonControl>();
  manager.left = left->game_object().get_component<vehicle::ButtonControl>();
  CarController& car = spawn();

  // Pressed only after spawn, so that the car settles undriven.
  accel->pointer_down();
  run(2.f);
  EXPECT_GT(kmh(car), 15.f);
  EXPECT_FLOAT_EQ(car.applied_input().throttle, 1.f);
  left->pointer_down();
  // The button asks for -1 and the external input for 0.4. The larger magnitude wins, giving -1;
  // adding the two would give -0.6.
  vehicle::external_input().steer = 0.4f;  // the stronger of the two wins
  engine.step_frame(kTick);
  EXPECT_FLOAT_EQ(car.applied_input().steer, -1.f);
  left->pointer_up();
  engine.step_frame(kTick);
  EXPECT_FLOAT_EQ(car.applied_input().steer, 0.4f);

  // Hiding a held button lets it go; a hold by code survives.
  auto* accel_control = accel->game_object().get_component<vehicle::ButtonControl>();
  // The control is now held twice, by the pointer and by code, and the two holds are tracked
  // separately.
  accel_control->set_held_by_code(true);
  accel->game_object().set_active(false);
  EXPECT_TRUE(accel_control->pressed());
  accel_control->set_held_by_code(false);
  // pointer_up was never sent to this button, so a false result shows that hiding it dropped the
  // pointer's hold.
  EXPECT_FALSE(accel_control->pressed());

  // The external steer is still 0.4 here, so the zero below comes from the switch and not from
  // missing input.
  car.accepts_input = false;
  engine.step_frame(kTick);
  EXPECT_FLOAT_EQ(car.applied_input().steer, 0.f);
}

TEST_F(CarTest, WheelsKeepContactOverALowTriggerAndTheCarTriggerSeesIt) {
  // Records the name of each object whose collider enters the pad, so the test can tell which part
  // of the car was noticed.
  struct Seen final : Component {
    std::vector<std::string> names;
    void OnTriggerEnter(Collider& other) override { names.push_back(other.game_object().name()); }
  };
  GameObject& pad = engine.create_object("BoostPad");
  // Centred at 0.15 and 0.3 m high, the pad fills the space from the ground up to 0.3 m, right
  // under the wheels.
  pad.transform().set_position({0.f, 0.15f, 0.f});
  auto& box = pad.add_component<BoxCollider>();
  box.size = {8.f, 0.3f, 8.f};
  box.is_trigger = true;
  Seen& seen = pad.add_component<Seen>();
  // The car drops into the pad while settling, so the recorder has to be attached before this
  // call.
  CarController& car = spawn();
  run(1.f);
  // Same ride height as on bare ground: the wheel rays pass through the trigger.
  EXPECT_NEAR(car.transform().position().y, vehicle::CarDimensions::kRideHeight, 0.05f);
  EXPECT_NE(std::find(seen.names.begin(), seen.names.end(), "CarTrigger"), seen.names.end());
}

TEST_F(CarTest, WheelVisualsFollowTheSuspensionAndSpinWhileDriving) {
  CarController& car = spawn();
  GameObject* fl = car.wheels[0].get();
  ASSERT_NE(fl, nullptr);
  EXPECT_EQ(fl->name(), "Wheel_FL");
  // Front-left sits left (-x), forward (+z) and below the mounts.
  glm::vec3 local = car.transform().world_to_local() * glm::vec4(fl->transform().position(), 1.f);
  EXPECT_NEAR(local.x, -car.wheel_half_extents.x, 0.01f);
  EXPECT_NEAR(local.z, car.wheel_half_extents.z, 0.01f);
  EXPECT_LT(local.y, car.wheel_half_extents.y - 0.1f);
  // The wheel hangs below its mount by more than 0.1 m but by no more than the rest length, with 1
  // cm of tolerance.
  EXPECT_GT(local.y, car.wheel_half_extents.y - car.suspension_rest - 0.01f);
  // The tyre's axis (its local y) stays along the axle.
  EXPECT_NEAR(std::fabs(glm::dot(fl->transform().up(), car.transform().right())), 1.f, 1e-3f);
  vehicle::external_input().throttle = 1.f;
  run(0.5f);
  glm::quat before = fl->transform().rotation();
  engine.step_frame(kTick);
  // The dot product of two rotations is the cosine of half the angle between them, so 0.9999
  // demands more than about 1.6 degrees in one frame. The absolute value is needed because q and
  // -q are the same rotation.
  EXPECT_LT(std::fabs(glm::dot(before, fl->transform().rotation())), 0.9999f);
  EXPECT_NEAR(std::fabs(glm::dot(fl->transform().up(), car.transform().right())), 1.f, 1e-3f);
}

// The wheel visuals take Bullet's own wheel poses after each step: where Bullet puts a wheel,
// and how it turns from one frame to the next, steering and spinning.
TEST_F(CarTest, WheelVisualsMatchBulletsWheelTransforms) {
  CarController& car = spawn();
  vehicle::external_input().throttle = 1.f;
  vehicle::external_input().steer = 0.6f;
  auto bullet_pose = [&](int i) {
    btRaycastVehicle* v = car.bullet_vehicle();
    // Passing false makes Bullet use the chassis body's own transform instead of the interpolated
    // one from its motion state.
    v->updateWheelTransform(i, false);
    const btTransform& t = v->getWheelInfo(i).m_worldTransform;
    const btQuaternion q = t.getRotation();
    // glm's constructor takes w first, so the components are reordered here.
    return std::pair{glm::vec3(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()),
                     glm::quat(q.w(), q.x(), q.y(), q.z())};
  };
  run(0.5f);
  ASSERT_NE(car.bullet_vehicle(), nullptr);
  // Starting rotations of both sides; they are not updated in the loop, so each later turn is
  // measured from this one moment.
  std::array<glm::quat, 4> bullet_before, visual_before;
  for (int i = 0; i < 4; ++i) {
    bullet_before[std::size_t(i)] = bullet_pose(i).second;
    visual_before[std::size_t(i)] = car.wheels[std::size_t(i)]->transform().rotation();
  }
  for (int frame = 0; frame < 20; ++frame) {
    engine.step_frame(kTick);
    for (int i = 0; i < 4; ++i) {
      const auto [position, rotation] = bullet_pose(i);
      const engine::Transform& w = car.wheels[std::size_t(i)]->transform();
      EXPECT_NEAR(glm::length(w.position() - position), 0.f, 1e-4f) << "wheel " << i;
      // Multiplying by the inverse of the starting rotation cancels any fixed offset between the
      // wheel mesh's axes and Bullet's, so only the turning itself is compared.
      const glm::quat bullet_turn = rotation * glm::inverse(bullet_before[std::size_t(i)]);
      const glm::quat visual_turn = w.rotation() * glm::inverse(visual_before[std::size_t(i)]);
      EXPECT_NEAR(std::fabs(glm::dot(bullet_turn, visual_turn)), 1.f, 1e-5f) << "wheel " << i;
    }
  }
  vehicle::external_input() = {};
}

TEST_F(CarTest, ChaseCameraSitsBehindAndAboveAndHoldsStillWhenTimeStops) {
  GameObject& cam_go = engine.create_object("MainCamera");
  cam_go.add_component<Camera>();
  auto& chase = cam_go.add_component<vehicle::ChaseCamera>();
  CarController& car = spawn();
  chase.playerCar = car;
  vehicle::external_input().throttle = 1.f;
  run(3.f);
  const glm::vec3 to_cam = cam_go.transform().position() - car.transform().position();
  // Behind means against the car's forward axis; half the set distance is enough, which leaves
  // room for the camera's following motion.
  EXPECT_LT(glm::dot(to_cam, car.transform().forward()), -chase.distance * 0.5f);
  EXPECT_GT(to_cam.y, chase.height * 0.5f);
  const glm::vec3 look = car.transform().position() + glm::vec3(0.f, chase.look_height, 0.f) -
                         cam_go.transform().position();
  // 0.99 lets the view miss the look point by about 8 degrees.
  EXPECT_GT(glm::dot(glm::normalize(look), cam_go.transform().forward()), 0.99f);

  engine.time().set_time_scale(0.f);
  const glm::vec3 held = cam_go.transform().position();
  const glm::vec3 car_held = car.transform().position();
  // Frames are still stepped with the throttle held, but at time scale 0 neither the camera nor
  // the car may move at all, hence the exact comparisons.
  run(1.f);
  EXPECT_EQ(cam_go.transform().position(), held);
  EXPECT_EQ(car.transform().position(), car_held);
}

TEST_F(CarTest, ResetClearsProcessWideState) {
  // Each of the three values is first moved away from its default, so the checks after the reset
  // cannot pass by accident.
  vehicle::set_control_scheme(vehicle::ControlScheme::SteeringWheel);
  vehicle::external_input().throttle = 1.f;
  GameObject& ui = engine.create_object("Buttons");
  ui.add_component<vehicle::MobileButtonsManager>();
  ASSERT_TRUE(vehicle::MobileButtonsManager::Instance);
  engine::reset_process_state();
  EXPECT_EQ(vehicle::control_scheme(), vehicle::ControlScheme::TouchButtons);
  EXPECT_EQ(vehicle::external_input().throttle, 0.f);
  EXPECT_FALSE(vehicle::MobileButtonsManager::Instance);
}

}  // namespace
