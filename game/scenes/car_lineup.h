// The game's eight cars as both scenes build them: shape and stats from content/cars.json,
// colour per car number, and the showroom's reading of the stats.
#pragma once

#include <array>

#include "vehicle/car_roster.h"
#include "vehicle/car_setup.h"

namespace game {

/// content/cars.json, read once per process (an error names the file and the field).
const vehicle::CarRoster& car_roster();

/// Car `number` (1 … 8): its colour, shape and stats. Name and cameras are left to the caller.
vehicle::CarLook car_look(int number);

/// The showroom's four readings of a car, each 0 … 1 against the best car of the roster for it.
enum class CarReading { Speed, Acceleration, Grip, Mass };
inline constexpr std::array<const char*, 4> kCarReadingLabels = {"Speed", "Acceleration", "Grip",
                                                                 "Weight"};
/// Acceleration is drive per kilogram (engine torque / mass).
float car_reading(const vehicle::CarRoster& roster, int number, CarReading reading);

}  // namespace game
