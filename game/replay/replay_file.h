// A recorded run and its file: the driver's inputs per fixed step (what the car used), the
// continues, the camera choices and car swaps, the car's pose a few times a second for the ghost,
// and what the run needs to be played again (mode, level, car, rim, seed, build).
//
// File (little-endian): "SCRP", format version (u16), the build id, the header fields, then the
// segments, the events and the pose track, and a CRC-32 of everything before it. A run is a
// function of its inputs only on the build that recorded it, so a file of another build is
// refused rather than played wrongly.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <span>
#include <string>
#include <vector>

#include "vehicle/vehicle.h"

namespace replay {

/// Fixed steps per second of the engine: a run's time is its step count over this.
inline constexpr int kStepsPerSecond = 60;
/// The ghost's pose track holds one pose every this many steps.
inline constexpr std::uint32_t kPoseInterval = 4;

/// One level load of a run: from the start (or a continue) to the finish (or the failure that
/// the continue came after). `inputs` holds one entry per fixed step of the load; the steps
/// after `end_step` (the car had already failed) are kept so that the load plays out the same.
struct Segment {
  bool continued = false;      ///< loaded as a continue from the last checkpoint
  std::uint32_t end_step = 0;  ///< 1-based: the step of the failure, or of the finish (last)
  std::vector<vehicle::DriverInput> inputs;
  friend bool operator==(const Segment&, const Segment&) = default;
};

enum class EventKind : std::uint8_t {
  Camera = 1,  ///< the car's camera switch was pressed (value: the view it ended on, 1 … 4)
  Car = 2,     ///< another car was swapped in (value: its car number)
};

struct Event {
  std::uint32_t segment = 0;
  std::uint32_t step = 0;  ///< 1-based step of that segment before which it happened
  EventKind kind = EventKind::Camera;
  std::int32_t value = 0;
  friend bool operator==(const Event&, const Event&) = default;
};

struct Pose {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  friend bool operator==(const Pose&, const Pose&) = default;
};

struct Replay {
  std::string build;  ///< build_id() of the program that recorded it
  int mode = 0;       ///< MainMenu::mode
  int level = 0;      ///< MainMenu::levelNo
  int car = 1;
  int rim = 0;
  std::uint64_t seed = 0;  ///< the engine's random seed at the level start
  std::vector<Segment> segments;
  std::vector<Event> events;
  /// The car's pose at the start of every kPoseInterval-th counted step (0, 4, 8, …).
  std::vector<Pose> poses;

  /// Counted steps from the start to the finish: the run's time in steps.
  std::uint32_t finish_steps() const;
  friend bool operator==(const Replay&, const Replay&) = default;
};

/// The pose as the file keeps it (millimetres, rotation to 1/32767): recorded poses are stored
/// this way so that a file read back equals the run that wrote it.
Pose quantized(const Pose& p);

/// This program's build id (the source revision it was built from).
const std::string& build_id();

/// The run's time in whole milliseconds.
int steps_to_ms(std::uint32_t steps);

std::vector<std::uint8_t> encode(const Replay& r);
/// False with one line in `error` for a file that is not a replay, is damaged or truncated, or
/// has a format this build does not read. The build id is not checked here (check_build).
bool decode(std::span<const std::uint8_t> bytes, Replay& out, std::string& error);
/// False with one line in `error` when the replay was recorded by another build.
bool check_build(const Replay& r, std::string& error);

}  // namespace replay
