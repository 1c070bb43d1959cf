// Level tracks as data: a chain of parametric pieces from a start pose, items placed by their
// distance along the centreline, and the route the autopilot drives. Loaded from
// content/levels/<name>.json and validated; an error names the file and the field.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace level_track {

enum class PieceType { Straight, Bridge, Ramp, Gap, Curve };

struct Piece {
  PieceType type = PieceType::Straight;
  float length = 0.f;  ///< horizontal metres (not used by curves)
  float width = 10.f;
  float rise = 0.f;    ///< ramps: height gained (negative = down)
  float drop = 0.f;    ///< gaps: landing lower than the take-off by this much
  float angle = 0.f;   ///< curves: heading change in degrees (positive turns towards +x)
  float radius = 0.f;  ///< curves: centreline radius
  int segments = 0;    ///< curves: number of rotated boxes
};

enum class ItemType { Coin, Checkpoint, Half, Fire, Arrow1, Arrow2, Complete };

struct Item {
  ItemType type = ItemType::Coin;
  float at = 0.f;      ///< distance along the centreline
  float offset = 0.f;  ///< sideways, along the track's +x at that point
};

struct RoutePoint {
  glm::vec3 position{0.f};
  float speed = 0.f;  ///< target speed, km/h
};

struct Track {
  std::string name;    ///< file name without ".json"
  std::string object;  ///< the level object's name in the level scene
  glm::vec3 start{0.f};
  float start_yaw = 0.f;
  bool timeout = false;  ///< the level runs the time-out clock
  std::vector<Piece> pieces;
  std::vector<Item> items;
  std::vector<RoutePoint> route;
};

/// One straight run of the centreline (a curve contributes one span per segment).
struct Span {
  float s0 = 0.f, s1 = 0.f;    ///< distance at its ends
  glm::vec3 p0{0.f}, p1{0.f};  ///< road surface at its ends
  float yaw = 0.f;             ///< heading, degrees about +y (0 = +z)
  int piece = 0;
  bool gap = false;
};

/// Parses and validates one level document. `file` names the source in error messages.
Track parse_track(const std::string& json_text, const std::string& file);
/// Reads content/levels/<name>.json; throws std::runtime_error naming the file and the field.
Track load_track(const std::string& content_dir, const std::string& name);

/// The centreline of the pieces, in order; `length` receives the total distance.
std::vector<Span> walk(const Track& track, float* length = nullptr);
/// Surface point and heading at distance `s`; false if `s` is off the track or over a gap.
bool sample(const std::vector<Span>& spans, float s, glm::vec3& point, float& yaw);

glm::vec3 forward_of(float yaw_deg);
glm::vec3 side_of(float yaw_deg);

/// File names of the 32 levels: checkpoint_01..20, challenging_01..10, bonus, timer.
std::vector<std::string> all_level_files();

}  // namespace level_track
