// Keyboard and game-controller state turned into the car's external driving input.
#pragma once

#include "vehicle/vehicle.h"

namespace desktop {

struct KeyboardDrive {
  bool up = false, down = false, left = false, right = false;  ///< arrows or WASD
  bool brake = false;                                          ///< Space
  bool boost = false;                                          ///< Shift
};

struct ControllerDrive {
  float steer_axis = 0.f;  ///< left stick x, -1..1
  float throttle = 0.f;    ///< right trigger, 0..1
  float brake = 0.f;       ///< left trigger, 0..1
  bool boost = false;      ///< A button
};

/// Combines the devices; the stronger of the two wins on each channel. A small dead zone keeps
/// a resting stick from steering.
vehicle::DriverInput combine_drive(const KeyboardDrive& keys, const ControllerDrive& pad);

/// True when nothing is pressed (the devices then leave the input to the autopilot or a script).
bool is_neutral(const vehicle::DriverInput& in);

}  // namespace desktop
