// The cars' content file: the shipped roster's promises (dearer cars faster, one car per shape,
// car 1 the reference tuning) and the loader's refusals, each naming the file and the field.
#include "vehicle/car_roster.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "vehicle/car_setup.h"

namespace {

// Checks the shipped car file through load_car_roster and feeds parse_car_roster JSON text built
// in memory, so a damaged roster needs no file of its own. with_car builds a document in which one
// entry is replaced and the rest stay valid, which ties a refusal to that entry. Refusals are
// expected as std::runtime_error, with text that starts with the source name handed to the loader.
const std::string kShipped = std::string(STUNTCAR_SOURCE_DIR) + "/content/cars.json";

TEST(CarRoster, ShippedCarsGetFasterWithTheirPriceAndEachHasItsOwnShape) {
  const vehicle::CarRoster roster = vehicle::load_car_roster(kShipped);
  // Car 1 is free and the others cost more with every number: the speed follows the price.
  EXPECT_EQ(roster[0].stats, vehicle::CarStats{});
  std::set<int> shapes;
  for (int i = 0; i < vehicle::kRosterCars; ++i) {
    shapes.insert(roster[std::size_t(i)].shape);
    // The first car has no predecessor to compare with. The comparison is strict, so two
    // neighbours with equal top speed fail.
    if (i > 0) {
      EXPECT_GT(roster[std::size_t(i)].stats.max_speed, roster[std::size_t(i - 1)].stats.max_speed)
          << "car " << i + 1;
    }
  }
  EXPECT_EQ(shapes.size(), std::size_t(vehicle::kCarShapeCount));
  // Character: the truck is the heaviest and most torquey, the buggy the grippiest.
  const auto by_shape = [&](const char* name) {
    // Takes the first car of the shape; if no car has it, the default stats stand in.
    for (const auto& c : roster)
      if (c.shape == vehicle::car_shape_index(name)) return c.stats;
    return vehicle::CarStats{};
  };
  // The loop also compares the truck and the buggy with themselves, so the checks must allow
  // equality.
  for (const auto& c : roster) {
    EXPECT_LE(c.stats.mass, by_shape("truck").mass);
    EXPECT_LE(c.stats.engine_torque, by_shape("truck").engine_torque);
    EXPECT_LE(c.stats.grip, by_shape("buggy").grip);
  }
}

// The index counts from 0 but the "car" field from 1, so index 2 replaces car 3. The entry is
// pasted in as raw JSON, which lets "7" put a number where an object belongs.
std::string with_car(int index, const std::string& entry) {
  std::string cars;
  for (int i = 0; i < vehicle::kRosterCars; ++i) {
    // These cars share one shape and one speed, and the parser must accept that: distinct shapes
    // and rising speeds are asked only of the shipped file.
    const std::string plain = "{\"car\": " + std::to_string(i + 1) +
                              ", \"shape\": \"sedan\", \"max_speed\": 50, \"engine_torque\": "
                              "2000, \"grip\": 1, \"mass\": 1200}";
    cars += (i ? "," : "") + (i == index ? entry : plain);
  }
  return "{\"cars\": [" + cars + "]}";
}

TEST(CarRoster, RefusesDamagedOrAbsurdFilesNamingTheField) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string base = "\"car\": 3, \"shape\": \"van\", ";
  // Some cases also pin the order of the checks. {"car": 4} lacks a shape too, yet the number must
  // be reported; the oversized text of spaces is not JSON either, yet its size must be reported.
  const Case cases[] = {
      {"not json", "is not valid JSON"},
      {"[]", "must hold a JSON object"},
      {"{}", "missing field \"cars\""},
      {"{\"cars\": [{}]}", "\"cars\" must be an array of 8 cars"},
      {with_car(2, "7"), "cars[2] must be an object"},
      {with_car(2, "{\"car\": 4}"), "cars[2].car must be 3"},
      {with_car(2, "{\"car\": 3, \"shape\": \"tank\"}"), "cars[2].shape must be one of sedan"},
      {with_car(2, "{" + base + "\"engine_torque\": 2000, \"grip\": 1, \"mass\": 1200}"),
       "missing field \"cars[2].max_speed\""},
      {with_car(2, "{" + base +
                       "\"max_speed\": 400, \"engine_torque\": 2000, \"grip\": 1, \"mass\": 1200}"),
       "cars[2].max_speed must be between 30 and 95"},
      {with_car(2, "{" + base +
                       "\"max_speed\": 60, \"engine_torque\": 2000, \"grip\": \"high\", "
                       "\"mass\": 1200}"),
       "cars[2].grip must be a number"},
      {with_car(2, "{" + base +
                       "\"max_speed\": 60, \"engine_torque\": 2000, \"grip\": 1, \"mass\": -5}"),
       "cars[2].mass must be between 600 and 3500"},
      {with_car(2, "{" + base +
                       "\"max_speed\": 60, \"engine_torque\": 1e9, \"grip\": 1, \"mass\": 1200}"),
       "cars[2].engine_torque must be between 1000 and 8000"},
      {std::string(vehicle::roster_limits::kFileBytes + 1, ' '), "is larger than"},
  };
  for (const Case& c : cases) {
    // Cut short so that the oversized case does not flood a failure message.
    SCOPED_TRACE(c.text.substr(0, 120));
    try {
      vehicle::parse_car_roster(c.text, "cars.json");
      // Reached only when the parser returns normally; without it an accepted bad document would
      // pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test.
      EXPECT_EQ(what.rfind("cars.json: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.error), std::string::npos) << what;
    }
  }
  // The same document with a sane third car is accepted.
  EXPECT_NO_THROW(vehicle::parse_car_roster(
      with_car(2, "{" + base +
                      "\"max_speed\": 60, \"engine_torque\": 2500, \"grip\": 1.1, \"mass\": 1300}"),
      "cars.json"));
}

TEST(CarRoster, AMissingFileIsNamed) {
  try {
    vehicle::load_car_roster("/nonexistent/cars.json");
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    // The whole message is compared here, and the name in it is the full path as passed in.
    EXPECT_STREQ(e.what(), "/nonexistent/cars.json: cannot be read");
  }
}

}  // namespace
