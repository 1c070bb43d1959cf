// Per-car stats felt on the road: the shipped cars on one straight (dearer is faster), each
// car's suspension carrying its own mass, grip deciding how tight a car turns, and the boost
// returning to the car's own values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "vehicle/car_roster.h"
#include "vehicle/car_setup.h"
#include "vehicle/vehicle.h"

using namespace engine;
using vehicle::CarController;

namespace {

constexpr float kTick = 1.f / 60.f;

vehicle::CarRoster shipped_roster() {
  return vehicle::load_car_roster(std::string(STUNTCAR_SOURCE_DIR) + "/content/cars.json");
}

class CarStatsTest : public ::testing::Test {
 protected:
  CarStatsTest() { engine.set_prefs(&store); }
  ~CarStatsTest() override { engine::reset_process_state(); }

  // A fresh flat world with one car of these stats, settled on its springs.
  CarController& spawn(const vehicle::CarStats& stats, float height = 1.f) {
    engine::reset_process_state();
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
    GameObject& ground = engine.create_object("Ground");
    ground.transform().set_position({0.f, -0.5f, 0.f});
    // Not wider: wheel rays against a much larger box lose precision.
    ground.add_component<BoxCollider>().size = {600.f, 1.f, 600.f};
    vehicle::CarLook look;
    look.stats = stats;
    GameObject& car = vehicle::build_car(engine, look);
    car.transform().set_position({0.f, height, -250.f});
    return *car.get_component<CarController>();
  }
  void run(float seconds) {
    for (int i = 0; i < int(seconds * 60.f + 0.5f); ++i) engine.step_frame(kTick);
  }
  static float kmh(const CarController& car) {
    return glm::dot(car.game_object().get_component<RigidBody>()->velocity(),
                    car.transform().forward()) *
           3.6f;
  }

  MemorySaveStore store;
  Engine engine;
};

TEST_F(CarStatsTest, TheDearerCarIsFasterOnTheSameStraight) {
  const vehicle::CarRoster roster = shipped_roster();
  float previous_distance = 0.f;
  for (int n = 1; n <= vehicle::kRosterCars; ++n) {
    SCOPED_TRACE("car " + std::to_string(n));
    const vehicle::CarStats& stats = roster[std::size_t(n - 1)].stats;
    CarController& car = spawn(stats);
    run(1.f);
    const float z0 = car.transform().position().z;
    vehicle::external_input().throttle = 1.f;
    float top = 0.f;
    for (int i = 0; i < 12 * 60; ++i) {
      engine.step_frame(kTick);
      top = std::max(top, kmh(car));
    }
    vehicle::external_input() = {};
    const float distance = car.transform().position().z - z0;
    EXPECT_GT(distance, previous_distance);
    EXPECT_GT(top, stats.max_speed - 2.f);
    EXPECT_LT(top, stats.max_speed + 1.5f);
    EXPECT_NEAR(car.transform().position().x, 0.f, 0.5f);
    previous_distance = distance;
  }
}

TEST_F(CarStatsTest, EverySuspensionCarriesItsCarThroughADrop) {
  // The lowest the car's origin gets after a drop from `height`, and it then rests level.
  auto lowest_after_drop = [&](const vehicle::CarStats& stats, float height) {
    CarController& car = spawn(stats, height);
    float lowest = 1e9f;
    for (int i = 0; i < 150; ++i) {
      engine.step_frame(kTick);
      lowest = std::min(lowest, car.transform().position().y);
    }
    run(1.f);
    EXPECT_NEAR(car.transform().position().y, vehicle::CarDimensions::kRideHeight, 0.05f);
    EXPECT_GT(car.transform().up().y, 0.999f);
    return lowest;
  };
  const vehicle::CarRoster roster = shipped_roster();
  const float reference_hard = lowest_after_drop(vehicle::CarStats{}, 8.f);
  for (int n = 1; n <= vehicle::kRosterCars; ++n) {
    SCOPED_TRACE("car " + std::to_string(n));
    const vehicle::CarStats& stats = roster[std::size_t(n - 1)].stats;
    // The chassis box (0.35 m below the origin) stays off the ground after a 3 m drop ...
    EXPECT_GT(lowest_after_drop(stats, 3.f), 0.36f);
    // ... and a heavy car sinks no deeper than the reference car after a hard landing.
    EXPECT_NEAR(lowest_after_drop(stats, 8.f), reference_hard, 0.01f);
  }
}

TEST_F(CarStatsTest, MoreGripTurnsTighterAndMoreMassPerTorqueAcceleratesSlower) {
  // How far the direction of travel turns in 1.5 s at full lock from 55 km/h.
  auto turn = [&](const vehicle::CarStats& stats) {
    CarController& car = spawn(stats);
    run(1.f);
    car.maxspeed = 55.f;
    vehicle::external_input().throttle = 1.f;
    while (kmh(car) < 54.f) engine.step_frame(kTick);
    auto travel = [&] {
      return glm::normalize(car.game_object().get_component<RigidBody>()->velocity());
    };
    const glm::vec3 v0 = travel();
    vehicle::external_input().steer = 1.f;
    run(1.5f);
    vehicle::external_input() = {};
    EXPECT_GT(car.transform().up().y, 0.95f);
    return std::acos(std::clamp(glm::dot(v0, travel()), -1.f, 1.f));
  };
  // Speed after 2 s of full throttle.
  auto pull = [&](const vehicle::CarStats& stats) {
    CarController& car = spawn(stats);
    run(1.f);
    vehicle::external_input().throttle = 1.f;
    run(2.f);
    vehicle::external_input() = {};
    return kmh(car);
  };
  vehicle::CarStats slippery, grippy;
  slippery.grip = 0.75f;
  grippy.grip = 1.5f;
  EXPECT_GT(turn(grippy), turn(slippery) * 1.15f);

  vehicle::CarStats light, heavy;
  light.max_speed = heavy.max_speed = 90.f;
  heavy.mass = 2.f * light.mass;
  const float light_kmh = pull(light), heavy_kmh = pull(heavy);
  EXPECT_GT(light_kmh, heavy_kmh * 1.6f);
  // The same drive per kilogram pulls alike.
  heavy.engine_torque = 2.f * light.engine_torque;
  EXPECT_NEAR(pull(heavy), light_kmh, 0.1f * light_kmh);
}

TEST_F(CarStatsTest, EveryCarStopsFromTheSameSpeedInAboutTheSameDistance) {
  auto stopping_distance = [&](const vehicle::CarStats& stats) {
    CarController& car = spawn(stats);
    run(1.f);
    vehicle::external_input().throttle = 1.f;
    while (kmh(car) < 45.f) engine.step_frame(kTick);
    vehicle::external_input() = {};
    vehicle::external_input().brake = 1.f;
    const float z0 = car.transform().position().z;
    for (int i = 0; i < 600 && kmh(car) > 0.5f; ++i) engine.step_frame(kTick);
    vehicle::external_input() = {};
    return car.transform().position().z - z0;
  };
  const float reference = stopping_distance(vehicle::CarStats{});
  const vehicle::CarRoster roster = shipped_roster();
  for (int n = 1; n <= vehicle::kRosterCars; ++n)
    EXPECT_NEAR(stopping_distance(roster[std::size_t(n - 1)].stats), reference, 0.15f * reference)
        << "car " << n;
}

TEST_F(CarStatsTest, TheBoostReturnsToTheCarsOwnValues) {
  vehicle::CarStats stats;
  stats.max_speed = 78.f;
  stats.engine_torque = 3000.f;
  CarController& car = spawn(stats);
  run(1.f);
  EXPECT_FLOAT_EQ(car.maxspeed, 78.f);
  EXPECT_FLOAT_EQ(car.engineTorque, 3000.f);
  vehicle::external_input().nitro = true;
  engine.step_frame(kTick);
  EXPECT_FLOAT_EQ(car.maxspeed, 100.f);
  EXPECT_FLOAT_EQ(car.engineTorque, 6000.f);
  vehicle::external_input().nitro = false;
  engine.step_frame(kTick);
  EXPECT_FLOAT_EQ(car.maxspeed, 78.f);
  EXPECT_FLOAT_EQ(car.engineTorque, 3000.f);
}

}  // namespace
