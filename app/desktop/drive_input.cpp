/*
 * Merges key states and pad values into one driver input, keeping no state between calls, and
 * tests an input for exact rest.
 */
#include "app/desktop/drive_input.h"

#include <algorithm>
#include <cmath>

namespace desktop {

vehicle::DriverInput combine_drive(const KeyboardDrive& keys, const ControllerDrive& pad) {
  constexpr float kDeadZone = 0.18f;
  vehicle::DriverInput in;
  in.throttle = std::max(keys.up ? 1.f : 0.f, std::clamp(pad.throttle, 0.f, 1.f));
  in.brake = std::max((keys.down || keys.brake) ? 1.f : 0.f, std::clamp(pad.brake, 0.f, 1.f));
  float key_steer = (keys.right ? 1.f : 0.f) - (keys.left ? 1.f : 0.f);
  float stick = std::clamp(pad.steer_axis, -1.f, 1.f);
  // Rescaling beyond the dead zone avoids a jump: 0.18 gives 0, 0.59 gives 0.5, 1 gives 1.
  if (std::fabs(stick) < kDeadZone)
    stick = 0.f;
  else
    stick = (stick - std::copysign(kDeadZone, stick)) / (1.f - kDeadZone);
  // A held key wins ties; opposite keys cancel, leaving the stick.
  in.steer = std::fabs(key_steer) >= std::fabs(stick) ? key_steer : stick;
  in.nitro = keys.boost || pad.boost;
  return in;
}

bool is_neutral(const vehicle::DriverInput& in) {
  return in.throttle == 0.f && in.brake == 0.f && in.steer == 0.f && !in.nitro;
}

}  // namespace desktop
