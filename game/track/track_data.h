// Level tracks as data: a chain of parametric pieces from a start pose, items placed by their
// distance along the centreline, and the route the autopilot drives. Loaded from
// content/levels/<name>.json and validated; an error names the file, the field, and its place
// in the file (JSON pointer and line).
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace level_track {

/// Straight, bridge (on pillars, with rails), plank (a narrow board), bump (a hump across the
/// road) and pipe (a floor between sloped walls) all run flat along the centreline.
enum class PieceType { Straight, Bridge, Ramp, Gap, Curve, Plank, Bump, Pipe };

struct Piece {
  PieceType type = PieceType::Straight;
  float length = 0.f;  ///< horizontal metres (not used by curves)
  float width = 10.f;
  float rise = 0.f;    ///< ramps: height gained (negative = down)
  float drop = 0.f;    ///< gaps: landing lower than the take-off by this much
  float angle = 0.f;   ///< curves: heading change in degrees (positive turns towards +x)
  float radius = 0.f;  ///< curves: centreline radius
  int segments = 0;    ///< curves: number of rotated boxes
  float bank = 0.f;    ///< curves: degrees the road leans into the turn (eased in and out)
  float height = 0.f;  ///< bumps: crest above the road; pipes: height of the side walls
};

/// The world a level stands in: ground, sky, fog, light and props.
enum class Theme { Harbour, Desert, SkyCity, Night };
inline constexpr int kThemeCount = 4;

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
  Theme theme = Theme::Harbour;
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

/// The top of the level scene's fail zone: the ground pillars and props stand on.
inline constexpr float kGroundTop = -39.f;

/// What a level may hold. The shipped levels stay far inside: the limits keep a damaged or
/// hand-edited file from building a track that takes minutes to load or that no car can finish.
namespace limits {
inline constexpr std::size_t kFileBytes = 256 * 1024;
inline constexpr std::size_t kPieces = 300;
inline constexpr std::size_t kRoadBoxes = 2000;  ///< a curve builds one box per segment
inline constexpr std::size_t kItems = 1000;
inline constexpr std::size_t kRoutePoints = 4000;
inline constexpr float kPieceLength = 200.f;  ///< metres
inline constexpr float kGapLength = 50.f;
inline constexpr float kWidth = 50.f;
inline constexpr float kDrop = 50.f;  ///< either way
inline constexpr float kRadius = 500.f;
inline constexpr float kYaw = 360.f;  ///< either way
inline constexpr float kBank = 50.f;
inline constexpr float kBumpHeight = 3.f;
inline constexpr float kWallHeight = 8.f;
inline constexpr float kOffset = kWidth / 2.f;
inline constexpr float kSpeed = 400.f;  ///< km/h
/// The world a track, its start and its route lie in: inside the level scene's fail zone
/// (4000 m square at y = -40), so a car that falls off always lands on it.
inline constexpr float kWorldHalfWidth = 1500.f;
inline constexpr float kLowest = -30.f;
inline constexpr float kHighest = 500.f;
}  // namespace limits

/// Parses and validates one level document. `file` names the source in error messages, which
/// read "FILE: FIELD: what is wrong (/json/pointer, line N)".
Track parse_track(const std::string& json_text, const std::string& file);
/// Reads content/levels/<name>.json; throws std::runtime_error naming the file and the field.
Track load_track(const std::string& content_dir, const std::string& name);
/// Loads every level of all_level_files(); false with `error` naming the first broken one.
/// The game checks its content at start-up and refuses to run on a broken level.
bool check_levels(const std::string& content_dir, std::string& error);

/// The centreline of the pieces, in order; `length` receives the total distance.
std::vector<Span> walk(const Track& track, float* length = nullptr);
/// Surface point and heading at distance `s`; false if `s` is off the track or over a gap.
bool sample(const std::vector<Span>& spans, float s, glm::vec3& point, float& yaw);

glm::vec3 forward_of(float yaw_deg);
glm::vec3 side_of(float yaw_deg);

/// The theme's name in level files ("harbour", "desert", "skycity", "night").
const char* theme_name(Theme theme);

/// File names of the 32 levels: checkpoint_01..20, challenging_01..10, bonus, timer.
std::vector<std::string> all_level_files();

}  // namespace level_track
