// Roster loading: every field required, every number finite and inside its limits.
#include "vehicle/car_roster.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "vehicle/car_setup.h"

namespace vehicle {
namespace {

using nlohmann::json;

// Does not return, so code after a failed check can use the iterator or value it tested; the first
// error ends the load and no partial roster gets out.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw std::runtime_error(path + ": " + what);
}

// %g drops trailing zeros and keeps six significant digits, so 600.f prints as "600" and 0.7f as
// "0.7".
std::string number_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// The reference points into `entry`, so it is valid only while the parsed document lives.
const json& member(const json& entry, const char* key, const std::string& where,
                   const std::string& path) {
  auto it = entry.find(key);
  if (it == entry.end()) fail(path, "missing field \"" + where + "." + key + "\"");
  return *it;
}

float number(const json& entry, const char* key, float lo, float hi, const std::string& where,
             const std::string& path) {
  const json& v = member(entry, key, where, path);
  const std::string field = where + "." + key;
  if (!v.is_number()) fail(path, field + " must be a number");
  // Compared as double, before narrowing. The float limits widen too: 0.7f is about 0.69999999 and
  // 1.6f about 1.60000002, so 0.7 and 1.6 in the file both pass.
  const double d = v.get<double>();
  // NaN makes both comparisons false, hence the separate finiteness test.
  if (!std::isfinite(d) || d < lo || d > hi)
    fail(path, field + " must be between " + number_text(lo) + " and " + number_text(hi));
  return static_cast<float>(d);
}

}  // namespace

CarRoster parse_car_roster(const std::string& text, const std::string& path) {
  namespace lim = roster_limits;
  if (text.size() > lim::kFileBytes)
    fail(path, "is larger than " + std::to_string(lim::kFileBytes) + " bytes");
  // With exceptions off, a syntax error gives a discarded value, so it is reported through fail()
  // with the path.
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) fail(path, "is not valid JSON");
  if (!doc.is_object()) fail(path, "must hold a JSON object");
  auto cars = doc.find("cars");
  if (cars == doc.end()) fail(path, "missing field \"cars\"");
  // The exact count keeps the indexing in the loop below within the array.
  if (!cars->is_array() || cars->size() != std::size_t(kRosterCars))
    fail(path, "field \"cars\" must be an array of " + std::to_string(kRosterCars) + " cars");

  CarRoster roster;
  for (int i = 0; i < kRosterCars; ++i) {
    const json& entry = (*cars)[std::size_t(i)];
    const std::string where = "cars[" + std::to_string(i) + "]";
    if (!entry.is_object()) fail(path, where + " must be an object");
    const json& number_field = member(entry, "car", where, path);
    // The type test comes first: get() throws the library's own error on a string, and 1.0 is
    // refused as a float.
    if (!number_field.is_number_integer() || number_field.get<long long>() != i + 1)
      fail(path, where + ".car must be " + std::to_string(i + 1) + " (the cars in order)");
    const json& shape = member(entry, "shape", where, path);
    // A shape that is not a string takes the same -1 as an unknown name, so both errors list the
    // valid names.
    const int index = shape.is_string() ? car_shape_index(shape.get<std::string>()) : -1;
    if (index < 0) {
      std::string names;
      for (int s = 0; s < kCarShapeCount; ++s)
        names += std::string(s ? ", " : "") + car_shape_name(s);
      fail(path, where + ".shape must be one of " + names);
    }
    RosterCar& car = roster[std::size_t(i)];
    car.shape = index;
    car.stats.max_speed = number(entry, "max_speed", lim::kMinSpeed, lim::kMaxSpeed, where, path);
    car.stats.engine_torque =
        number(entry, "engine_torque", lim::kMinTorque, lim::kMaxTorque, where, path);
    car.stats.grip = number(entry, "grip", lim::kMinGrip, lim::kMaxGrip, where, path);
    car.stats.mass = number(entry, "mass", lim::kMinMass, lim::kMaxMass, where, path);
  }
  return roster;
}

CarRoster load_car_roster(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, "cannot be read");
  // Never more than the limit (and one byte to tell) is read, whatever the file is.
  std::string text(roster_limits::kFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets eofbit and failbit, which is the normal case; only badbit
  // means a read error.
  if (in.bad()) fail(path, "cannot be read");
  // An oversized file leaves 65537 bytes here, one over the limit, and the parser's size check
  // refuses it.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return parse_car_roster(text, path);
}

}  // namespace vehicle
