/*
 * Loads the roster on first use and derives from it each car's look and its stats scaled against
 * the roster's best.
 */
#include "game/scenes/car_lineup.h"

#include <algorithm>
#include <optional>

#include "engine/process_state.h"
#include "game/game.h"
#include "game/scenes/scene_kit.h"

namespace game {
namespace {

std::optional<vehicle::CarRoster> g_roster;
engine::ResetOnRelaunch reset_roster{"car roster", g_roster};

float raw_reading(const vehicle::CarStats& s, CarReading reading) {
  switch (reading) {
    case CarReading::Speed:
      return s.max_speed;
    case CarReading::Acceleration:
      return s.engine_torque / s.mass;
    case CarReading::Grip:
      return s.grip;
    case CarReading::Mass:
      return s.mass;
  }
  return 0.f;
}

}  // namespace

const vehicle::CarRoster& car_roster() {
  if (!g_roster) g_roster = vehicle::load_car_roster(content_dir() + "/cars.json");
  return *g_roster;
}

vehicle::CarLook car_look(int number) {
  // Out-of-range numbers fall to the nearest car: 0 gives the first, 9 the eighth.
  const int i = std::clamp(number, 1, vehicle::kRosterCars) - 1;
  const vehicle::RosterCar& car = car_roster()[std::size_t(i)];
  vehicle::CarLook look;
  look.body_color = kit::kCarColors[std::size_t(i)];
  look.shape = car.shape;
  look.stats = car.stats;
  return look;
}

float car_reading(const vehicle::CarRoster& roster, int number, CarReading reading) {
  float best = 0.f;
  for (const vehicle::RosterCar& car : roster)
    best = std::max(best, raw_reading(car.stats, reading));
  const int i = std::clamp(number, 1, vehicle::kRosterCars) - 1;
  // The largest value reads 1, even for Mass. With a best acceleration of 0.25, torque 300 over
  // mass 1500 gives 0.2 and reads 0.8. A best of 0 skips the division.
  return best > 0.f ? raw_reading(roster[std::size_t(i)].stats, reading) / best : 0.f;
}

}  // namespace game
