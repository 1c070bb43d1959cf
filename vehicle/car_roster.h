// The eight cars of the game as content (content/cars.json): each car's shape and how it
// drives. Loaded and validated like the game's settings: an error names the file and the field.
//
//   { "cars": [ { "car": 1, "shape": "sedan", "max_speed": 50, "engine_torque": 2000,
//                 "grip": 1.0, "mass": 1200 }, ... eight entries, car 1 … 8 in order ] }
#pragma once

#include <array>
#include <string>

#include "vehicle/vehicle.h"

namespace vehicle {

inline constexpr int kRosterCars = 8;

struct RosterCar {
  int shape = 0;  ///< index for CarLook::shape
  CarStats stats;
  friend bool operator==(const RosterCar&, const RosterCar&) = default;
};
/// Car n at index n - 1.
using CarRoster = std::array<RosterCar, kRosterCars>;

/// What a car may be: the limits refuse values no track is built for (a car that cannot climb
/// a ramp, or one faster than the boost) and values that would break the simulation.
namespace roster_limits {
inline constexpr float kMinSpeed = 30.f, kMaxSpeed = 95.f;  ///< km/h, below the boost's 100
inline constexpr float kMinTorque = 1000.f, kMaxTorque = 8000.f;
inline constexpr float kMinGrip = 0.7f, kMaxGrip = 1.6f;
inline constexpr float kMinMass = 600.f, kMaxMass = 3500.f;  ///< kg
inline constexpr std::size_t kFileBytes = 64 * 1024;
}  // namespace roster_limits

/// Parses and validates the roster text; `path` names the file in errors
/// (std::runtime_error "path: cars[2].mass must be between 600 and 3500").
CarRoster parse_car_roster(const std::string& text, const std::string& path);
/// Reads and parses `path`.
CarRoster load_car_roster(const std::string& path);

}  // namespace vehicle
