// content/cars.json from arbitrary bytes, read by the real loader from a content folder of its
// own. A std::runtime_error naming the file is the answer to bad content. Anything else
// escaping, any sanitizer report, an error that does not name the file, or an accepted roster
// with a car outside the limits (a car no track is built for) is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_support.h"
#include "vehicle/car_roster.h"
#include "vehicle/car_setup.h"

namespace {

bool inside(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

void check_accepted(const vehicle::CarRoster& roster) {
  namespace lim = vehicle::roster_limits;
  for (const vehicle::RosterCar& car : roster) {
    if (car.shape < 0 || car.shape >= vehicle::kCarShapeCount)
      fuzz::finding("an accepted roster has a car of no known shape");
    const vehicle::CarStats& s = car.stats;
    if (!inside(s.max_speed, lim::kMinSpeed, lim::kMaxSpeed) ||
        !inside(s.engine_torque, lim::kMinTorque, lim::kMaxTorque) ||
        !inside(s.grip, lim::kMinGrip, lim::kMaxGrip) ||
        !inside(s.mass, lim::kMinMass, lim::kMaxMass))
      fuzz::finding("an accepted roster has a car outside the limits");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::temp_dir("cars") + "/cars.json";
  fuzz::write_file(path, data, size);
  vehicle::CarRoster loaded;
  try {
    loaded = vehicle::load_car_roster(path);
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).rfind(path + ": ", 0) != 0)
      fuzz::finding("a refusal that does not name the file");
    return 0;
  }
  check_accepted(loaded);
  // The file read and the text parsed are one answer.
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!(vehicle::parse_car_roster(text, path) == loaded))
    fuzz::finding("the loader and the parser disagree on one text");
  return 0;
}
