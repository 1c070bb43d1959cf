// Loading and walking level tracks. The walk must match content/levels/make_levels.py, which
// wrote the first version of the files.
#include "game/track/track_data.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace level_track {

namespace {

using nlohmann::json;

// A field that breaks a rule; parse_track adds the file and the place in the file.
struct FieldError {
  std::string field;  ///< "pieces[3].length", "route[2][0]", "(document)"
  std::string why;
};

// Because this never returns, functions that return a value can end on a call to it. FieldError
// does not derive from std::exception, so a caller must run under the handler in parse_track.
[[noreturn]] void fail(const std::string& field, const std::string& why) {
  throw FieldError{field, why};
}

// Default stream formatting gives 0.5, where std::to_string would give 0.500000.
std::string show(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// `path` is the prefix put before `key` in messages, either empty or ending in a dot. The result
// refers into `obj`, so it lasts only as long as the document does.
const json& member(const json& obj, const char* key, const std::string& path) {
  auto it = obj.find(key);
  if (it == obj.end()) fail(path + key, "missing");
  return *it;
}

// A finite number within [lo, hi] (or (lo, hi] when `above_lo`).
float checked(const json& v, const std::string& field, float lo, float hi, bool above_lo = false) {
  if (!v.is_number()) fail(field, "must be a number");
  // Checked as read, before it is narrowed: a value past the float range has no float.
  const double d = v.get<double>();
  // The range test below lets infinite bounds through, so this line is what keeps values such as
  // 1e300 from reaching the cast.
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) fail(field, "must be finite");
  if ((above_lo ? d > lo : d >= lo) && d <= hi) return static_cast<float>(d);
  // The default unbounded range cannot get here, since any finite number passes it, so no message
  // prints infinite limits.
  if (!above_lo) fail(field, "must be from " + show(lo) + " to " + show(hi));
  fail(field, "must be greater than " + show(lo) +
                  (std::isfinite(hi) ? " and at most " + show(hi) : std::string()));
}

// Left at its defaults it accepts any finite number; callers use that for rise, angle and `at`,
// which they limit themselves against other fields.
struct Range {
  float lo = -HUGE_VALF, hi = HUGE_VALF;
  bool above_lo = false;
};
constexpr Range kPositive{0.f, HUGE_VALF, true};

// The fallback replaces only an absent key. A key that is present with a bad value, null included,
// still fails, and the fallback itself is not range checked.
float number(const json& obj, const char* key, const std::string& path, Range r,
             std::optional<float> fallback = std::nullopt) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (fallback) return *fallback;
    fail(path + key, "missing");
  }
  return checked(*it, path + key, r.lo, r.hi, r.above_lo);
}

// A point of the world the level scene has ground under.
void check_in_world(const glm::vec3& p, const std::string& field, bool road) {
  const float w = limits::kWorldHalfWidth;
  // Written as the condition for passing, so a NaN coordinate, which fails every comparison, ends
  // up reported rather than accepted.
  if (std::fabs(p.x) <= w && std::fabs(p.z) <= w && p.y >= limits::kLowest &&
      p.y <= limits::kHighest)
    return;
  const std::string at = "(" + show(p.x) + ", " + show(p.y) + ", " + show(p.z) + ")";
  // A road point is computed by walk() and appears nowhere in the file, so its message says where
  // the road got to instead of calling the field itself wrong.
  fail(field, (road ? "the road reaches " + at + "," : at + " is") +
                  " outside the world: x and z within -" + show(w) + " .. " + show(w) +
                  ", y from " + show(limits::kLowest) + " to " + show(limits::kHighest));
}

glm::vec3 position(const json& v, const std::string& field) {
  if (!v.is_array() || v.size() != 3) fail(field, "must be an array of 3 numbers");
  glm::vec3 out;
  // The infinite bounds leave only the number and finite checks here; the world limits wait until
  // all three coordinates are known, so that message can show the whole point.
  for (int i = 0; i < 3; ++i)
    out[i] = checked(v[i], field + "[" + std::to_string(i) + "]", -HUGE_VALF, HUGE_VALF);
  check_in_world(out, field, false);
  return out;
}

PieceType piece_type(const std::string& t, const std::string& field) {
  if (t == "straight") return PieceType::Straight;
  if (t == "bridge") return PieceType::Bridge;
  if (t == "ramp") return PieceType::Ramp;
  if (t == "gap") return PieceType::Gap;
  if (t == "curve") return PieceType::Curve;
  if (t == "plank") return PieceType::Plank;
  if (t == "bump") return PieceType::Bump;
  if (t == "pipe") return PieceType::Pipe;
  fail(field, "unknown piece type \"" + t + "\"");
}

ItemType item_type(const std::string& t, const std::string& field) {
  if (t == "coin") return ItemType::Coin;
  if (t == "checkpoint") return ItemType::Checkpoint;
  if (t == "half") return ItemType::Half;
  if (t == "fire") return ItemType::Fire;
  if (t == "arrow1") return ItemType::Arrow1;
  if (t == "arrow2") return ItemType::Arrow2;
  if (t == "complete") return ItemType::Complete;
  fail(field, "unknown item type \"" + t + "\"");
}

// Searches theme_name() instead of keeping a second list. A new theme can be read only if its
// value is below kThemeCount and it has its own case in theme_name().
Theme theme_of(const std::string& t, const std::string& field) {
  for (int i = 0; i < kThemeCount; ++i)
    if (t == theme_name(static_cast<Theme>(i))) return static_cast<Theme>(i);
  fail(field, "unknown theme \"" + t + "\"");
}

std::string type_of(const json& obj, const std::string& path) {
  const json& t = member(obj, "type", path);
  if (!t.is_string()) fail(path + "type", "must be a string");
  return t.get<std::string>();
}

// Called before the elements are parsed, so an oversized array is refused without working through
// it.
void check_count(const json& array, const std::string& field, std::size_t most, const char* what) {
  if (array.size() > most)
    fail(field, "more than " + std::to_string(most) + " " + what + " (" +
                    std::to_string(array.size()) + ")");
}

// The order matters: items are checked against the spans that walk() makes, so the start and all
// pieces must be read first. The first broken rule ends the parse by throwing.
Track parse_document(const json& doc) {
  if (!doc.is_object()) fail("(document)", "must be an object");
  Track t;
  const json& name = member(doc, "name", "");
  if (!name.is_string()) fail("name", "must be a string");
  t.name = name.get<std::string>();
  const json& object = member(doc, "object", "");
  if (!object.is_string() || object.get<std::string>().empty())
    fail("object", "must be a non-empty string");
  t.object = object.get<std::string>();
  const json& start = member(doc, "start", "");
  if (!start.is_object()) fail("start", "must be an object");
  t.start = position(member(start, "position", "start."), "start.position");
  t.start_yaw = number(start, "yaw", "start.", {-limits::kYaw, limits::kYaw});
  // Optional key: when absent, the default that Track gives the field stays.
  if (auto it = doc.find("timeout"); it != doc.end()) {
    if (!it->is_boolean()) fail("timeout", "must be true or false");
    t.timeout = it->get<bool>();
  }
  if (auto it = doc.find("theme"); it != doc.end()) {
    if (!it->is_string()) fail("theme", "must be a string");
    t.theme = theme_of(it->get<std::string>(), "theme");
  }

  const json& pieces = member(doc, "pieces", "");
  if (!pieces.is_array() || pieces.empty()) fail("pieces", "must be a non-empty array");
  check_count(pieces, "pieces", limits::kPieces, "pieces");
  // Running total of road boxes, kept equal to the number of spans walk() will produce.
  std::size_t boxes = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string path = "pieces[" + std::to_string(i) + "].";
    const json& pj = pieces[i];
    // Drops the trailing dot, so "pieces[3]." is reported as "pieces[3]".
    if (!pj.is_object()) fail(path.substr(0, path.size() - 1), "must be an object");
    Piece p;
    p.type = piece_type(type_of(pj, path), path + "type");
    // A gap has no width; one written in the file is ignored.
    if (p.type != PieceType::Gap) p.width = number(pj, "width", path, {0.f, limits::kWidth, true});
    const Range length{0.f, p.type == PieceType::Gap ? limits::kGapLength : limits::kPieceLength,
                       true};
    switch (p.type) {
      case PieceType::Straight:
      case PieceType::Bridge:
      case PieceType::Plank:
        p.length = number(pj, "length", path, length);
        break;
      case PieceType::Bump:
        p.length = number(pj, "length", path, length);
        p.height = number(pj, "height", path, {0.f, limits::kBumpHeight, true});
        // The limit takes the climb over half the length: a bump 8 long may be 2 high, which is 2
        // up in 4 along, or 1 in 2.
        if (p.height > p.length * 0.25f) fail(path + "height", "steeper than 1 in 2");
        break;
      case PieceType::Pipe:
        p.length = number(pj, "length", path, length);
        p.height = number(pj, "height", path, {0.f, limits::kWallHeight, true});
        break;
      case PieceType::Ramp:
        p.length = number(pj, "length", path, length);
        p.rise = number(pj, "rise", path, {});
        // A ramp 10 long may rise or fall by up to 5.
        if (std::fabs(p.rise) > p.length * 0.5f) fail(path + "rise", "steeper than 1 in 2");
        break;
      case PieceType::Gap:
        p.length = number(pj, "length", path, length);
        // Optional, 0 when absent. walk() subtracts it, so a positive drop puts the far side lower
        // and a negative one higher.
        p.drop = number(pj, "drop", path, {-limits::kDrop, limits::kDrop}, 0.f);
        break;
      case PieceType::Curve: {
        p.angle = number(pj, "angle", path, {});
        // Tested by hand because zero has to be cut out of the middle of the range, which Range
        // cannot express. Negative angles are allowed and turn the other way.
        if (p.angle == 0.f || std::fabs(p.angle) > 180.f)
          fail(path + "angle", "must be non-zero and at most 180 degrees");
        p.radius = number(pj, "radius", path, {0.f, limits::kRadius, true});
        const float segs = number(pj, "segments", path, kPositive);
        // kPositive has already refused 0, so a whole number here is at least 1. The upper limit
        // is applied before the cast to int and before walk() divides by the count.
        if (segs != std::floor(segs) || segs > 64.f)
          fail(path + "segments", "must be a whole number from 1 to 64");
        p.segments = static_cast<int>(segs);
        p.bank = number(pj, "bank", path, {0.f, limits::kBank}, 0.f);
        break;
      }
    }
    // A curve costs one box per segment and any other piece costs one, gaps included. A straight,
    // a gap and a curve of 12 segments make 14.
    boxes += p.type == PieceType::Curve ? static_cast<std::size_t>(p.segments) : 1;
    if (boxes > limits::kRoadBoxes)
      fail(path.substr(0, path.size() - 1),
           "the track needs more than " + std::to_string(limits::kRoadBoxes) + " road boxes");
    t.pieces.push_back(p);
  }

  float length = 0.f;
  const std::vector<Span> spans = walk(t, &length);
  // Checking the far ends is enough: each span starts where the one before it ended, and the first
  // starts at the start position, already checked.
  for (const Span& sp : spans)
    check_in_world(sp.p1, "pieces[" + std::to_string(sp.piece) + "]", true);

  const json& items = member(doc, "items", "");
  if (!items.is_array()) fail("items", "must be an array");
  check_count(items, "items", limits::kItems, "items");
  int checkpoints = 0, completes = 0, halves = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string path = "items[" + std::to_string(i) + "].";
    const json& ij = items[i];
    if (!ij.is_object()) fail(path.substr(0, path.size() - 1), "must be an object");
    Item it;
    it.type = item_type(type_of(ij, path), path + "type");
    it.at = number(ij, "at", path, {});
    it.offset = number(ij, "offset", path, {-limits::kOffset, limits::kOffset}, 0.f);
    glm::vec3 p;
    float yaw;
    // Called only for its verdict; the point and yaw it fills in are dropped. It also bounds `at`,
    // which was read without limits.
    if (!sample(spans, it.at, p, yaw))
      fail(path + "at", "not on the road (off the track or over a gap)");
    checkpoints += it.type == ItemType::Checkpoint;
    completes += it.type == ItemType::Complete;
    halves += it.type == ItemType::Half;
    t.items.push_back(it);
  }
  // The totals are known only after the loop, so these failures name the whole array rather than
  // one item.
  if (checkpoints < 2) fail("items", "needs at least two checkpoints");
  if (completes != 1) fail("items", "needs exactly one complete trigger");
  if (halves != 1) fail("items", "needs exactly one half marker");

  const json& route = member(doc, "route", "");
  if (!route.is_array() || route.size() < 2) fail("route", "needs at least two points");
  check_count(route, "route", limits::kRoutePoints, "points");
  for (std::size_t i = 0; i < route.size(); ++i) {
    const std::string field = "route[" + std::to_string(i) + "]";
    const json& r = route[i];
    if (!r.is_array() || r.size() != 4) fail(field, "must be [x, y, z, km/h]");
    // All four types are checked before any value is converted, so a malformed point gets one
    // message describing the full shape.
    for (int k = 0; k < 4; ++k)
      if (!r[k].is_number()) fail(field, "must be [x, y, z, km/h]");
    RoutePoint rp;
    for (int k = 0; k < 3; ++k)
      rp.position[k] = checked(r[k], field + "[" + std::to_string(k) + "]", -HUGE_VALF, HUGE_VALF);
    // Route points need only lie inside the world; unlike items, they are not tested against the
    // road.
    check_in_world(rp.position, field, false);
    // Tested ahead of checked() so that zero or negative speeds get a message that mentions speed;
    // checked() then applies the upper limit.
    if (!(r[3].get<double>() > 0.0)) fail(field, "speed must be greater than 0");
    rp.speed = checked(r[3], field + "[3]", 0.f, limits::kSpeed, true);
    t.route.push_back(rp);
  }
  return t;
}

// "pieces[12].length" -> {"pieces", "12", "length"}.
std::vector<std::string> field_steps(const std::string& field) {
  // Empty runs are skipped, so the "][" in "route[2][0]" adds no step and the result is route, 2,
  // 0.
  std::vector<std::string> steps;
  std::string cur;
  for (char c : field) {
    if (c == '.' || c == '[' || c == ']') {
      if (!cur.empty()) steps.push_back(std::move(cur));
      // A moved-from string has unspecified contents; clearing it makes it surely empty for the
      // next step.
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) steps.push_back(std::move(cur));
  return steps;
}

// In a JSON Pointer "/" separates steps, so inside a step "~" is written "~0" and "/" is written
// "~1": the step "a/b" becomes "/a~1b".
std::string json_pointer(const std::vector<std::string>& steps) {
  std::string p;
  for (const std::string& s : steps) {
    p += '/';
    for (char c : s) p += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  }
  return p;
}

// A small scanner over a document nlohmann already accepted, to find where a value starts.
class Locator {
 public:
  // Keeps a view, not a copy, so the text must outlive the locator.
  explicit Locator(std::string_view text) : t_(text) {}

  /// Byte offset of the value at `steps`, or npos.
  std::size_t find(const std::vector<std::string>& steps) {
    // Starts again from the top on each call; the helpers below all move this one cursor.
    i_ = 0;
    ws();
    // On entry to each pass the cursor stands on the first character of a value, and entering a
    // member or element moves it to the first character of the inner one.
    for (const std::string& step : steps) {
      if (i_ >= t_.size()) return std::string_view::npos;
      if (t_[i_] == '{') {
        if (!enter_member(step)) return std::string_view::npos;
      } else if (t_[i_] == '[') {
        if (!enter_element(step)) return std::string_view::npos;
      } else {
        return std::string_view::npos;
      }
    }
    return i_;
  }

 private:
  void ws() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
      ++i_;
  }
  // Expects the cursor on the opening quote and leaves it just past the closing one. Pass null to
  // skip the text without collecting it.
  bool string(std::string* out) {
    if (i_ >= t_.size() || t_[i_] != '"') return false;
    for (++i_; i_ < t_.size(); ++i_) {
      const char c = t_[i_];
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c == '\\') {
        // Stepping over the escaped character keeps an escaped quote from ending the string early.
        if (++i_ >= t_.size()) return false;
        if (out) out->push_back(t_[i_] == 'u' ? '?' : t_[i_]);  // keys here are plain ASCII
        continue;
      }
      if (out) out->push_back(c);
    }
    return false;
  }
  // Skips one value without recursion (any depth).
  bool skip() {
    if (i_ >= t_.size()) return false;
    if (t_[i_] == '"') return string(nullptr);
    // Numbers, true, false and null have no closing mark, so they run up to the next delimiter,
    // which is left for the caller.
    if (t_[i_] != '{' && t_[i_] != '[') {
      while (i_ < t_.size() &&
             std::string_view(",}] \t\r\n").find(t_[i_]) == std::string_view::npos)
        ++i_;
      return true;
    }
    // Both bracket kinds share one counter, which is enough because the parser has already matched
    // them. The opening bracket makes it 1 before any close can lower it. Strings are skipped
    // whole, so brackets inside them do not count.
    std::size_t depth = 0;
    while (i_ < t_.size()) {
      const char c = t_[i_];
      if (c == '"') {
        if (!string(nullptr)) return false;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') {
        if (--depth == 0) {
          ++i_;
          return true;
        }
      }
      ++i_;
    }
    return false;
  }
  // The last member of that name wins, as in the parsed document.
  bool enter_member(const std::string& name) {
    std::size_t found = std::string_view::npos;
    ++i_;
    for (;;) {
      ws();
      if (i_ >= t_.size()) return false;
      if (t_[i_] == '}') break;
      std::string key;
      if (!string(&key)) return false;
      ws();
      if (i_ >= t_.size() || t_[i_] != ':') return false;
      ++i_;
      ws();
      // Noted without stopping, so that a later duplicate can replace it.
      if (key == name) found = i_;
      if (!skip()) return false;
      ws();
      if (i_ < t_.size() && t_[i_] == ',') ++i_;
    }
    if (found == std::string_view::npos) return false;
    i_ = found;
    return true;
  }
  bool enter_element(const std::string& index) {
    std::size_t n = 0;
    for (char c : index) {
      // Refuses steps that are not an index. The size test stops the number from growing until it
      // overflows; an index beyond the text length could not exist anyway.
      if (c < '0' || c > '9' || n > t_.size()) return false;
      n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    ++i_;
    for (std::size_t k = 0;; ++k) {
      ws();
      if (i_ >= t_.size() || t_[i_] == ']') return false;
      // Compared before skipping, so the cursor is left on the wanted element's first character.
      if (k == n) return true;
      if (!skip()) return false;
      ws();
      if (i_ >= t_.size() || t_[i_] != ',') return false;
      ++i_;
    }
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// "line L, column C" of a byte offset.
std::string line_and_column(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1);
}

}  // namespace

Track parse_track(const std::string& json_text, const std::string& file) {
  // Refused before parsing, so the parser never works on an oversized document.
  if (json_text.size() > limits::kFileBytes)
    throw std::runtime_error(file + ": (document): larger than " +
                             std::to_string(limits::kFileBytes / 1024) + " KiB");
  json doc;
  try {
    doc = json::parse(json_text);
  } catch (const json::parse_error& e) {
    // nlohmann counts the byte it stopped at from 1; its reason comes after the position, and
    // the bytes it quotes from the file ("last read") are left out.
    const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
    std::string reason = e.what();
    // Searching from "column" passes over any earlier ": " in the text. If either is not found the
    // reason is kept whole.
    if (auto p = reason.find(": ", reason.find("column")); p != std::string::npos)
      reason = reason.substr(p + 2);
    reason = reason.substr(0, reason.find("; last read"));
    throw std::runtime_error(file + ": (document): not valid JSON (" +
                             line_and_column(json_text, at) + ", byte " + std::to_string(e.byte) +
                             "): " + reason);
  } catch (const json::exception&) {
    throw std::runtime_error(file + ": (document): not valid JSON (a number out of range)");
  }
  // Adds the place to a broken rule. The parsed document holds no text positions, so the Locator
  // scans the source again. A missing field has a pointer but no position, as in "a.json:
  // pieces[3].length: missing (/pieces/3/length)".
  try {
    return parse_document(doc);
  } catch (const FieldError& e) {
    std::string place;
    if (e.field != "(document)") {
      const std::vector<std::string> steps = field_steps(e.field);
      place = " (" + json_pointer(steps);
      const std::size_t at = Locator(json_text).find(steps);
      if (at != std::string_view::npos) place += ", " + line_and_column(json_text, at);
      place += ")";
    }
    throw std::runtime_error(file + ": " + e.field + ": " + e.why + place);
  }
}

Track load_track(const std::string& content_dir, const std::string& name) {
  const std::string file = name + ".json";
  const std::string path = content_dir + "/levels/" + file;
  // With an error code the check returns false on failure instead of throwing its own exception,
  // so the message below is used in that case too.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw std::runtime_error(file + ": cannot be read (" + path + " is not a file)");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(file + ": cannot be read (" + path + ")");
  // One byte past the limit is enough to refuse the file without holding all of it.
  std::string text(limits::kFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Reading a file shorter than the buffer sets the end and fail flags, which is the normal case
  // here; only the bad flag means a real read error.
  if (in.bad()) throw std::runtime_error(file + ": cannot be read (" + path + ")");
  // Cut to what was read. A file exactly at the limit passes, while a larger one leaves one byte
  // too many and is refused by parse_track.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return parse_track(text, file);
}

// Loads each level only to see whether it throws. Stops at the first failure, and leaves `error`
// untouched when all of them load.
bool check_levels(const std::string& content_dir, std::string& error) {
  for (const std::string& name : all_level_files()) {
    try {
      load_track(content_dir, name);
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
  return true;
}

// Yaw 0 faces +z and yaw 90 faces +x; the result is level and of unit length.
glm::vec3 forward_of(float yaw_deg) {
  const float r = glm::radians(yaw_deg);
  return {std::sin(r), 0.f, std::cos(r)};
}

// The same as forward_of(yaw_deg + 90): +x at yaw 0 and -z at yaw 90.
glm::vec3 side_of(float yaw_deg) {
  const float r = glm::radians(yaw_deg);
  return {std::cos(r), 0.f, -std::sin(r)};
}

// Lays the pieces end to end, carrying position, heading and distance from one to the next.
// Distances and item `at` values share this scale, so changing how `s` grows would move items
// along the road.
std::vector<Span> walk(const Track& track, float* length) {
  std::vector<Span> spans;
  glm::vec3 p = track.start;
  float yaw = track.start_yaw;
  float s = 0.f;
  for (std::size_t i = 0; i < track.pieces.size(); ++i) {
    const Piece& pc = track.pieces[i];
    if (pc.type == PieceType::Curve) {
      const float step = pc.angle / static_cast<float>(pc.segments);
      // Each segment is a straight chord of the arc. For 90 degrees, radius 10 and 3 segments, the
      // step is 30 degrees and the chord 20 * sin(15) = 5.18. The size uses the absolute step; the
      // sign only turns the heading.
      const float chord = 2.f * pc.radius * std::sin(glm::radians(std::fabs(step)) * 0.5f);
      for (int k = 0; k < pc.segments; ++k) {
        // A chord points halfway between the headings at its two ends. In that 90 degree example
        // the chords lie at 15, 45 and 75 degrees from the entry yaw, and the exit yaw is 90
        // degrees on.
        const float h = yaw + step * 0.5f;
        const glm::vec3 q = p + forward_of(h) * chord;
        spans.push_back({s, s + chord, p, q, h, static_cast<int>(i), false});
        p = q;
        // Distance follows the chords, not the arc: 15.53 in that example, where the true arc is
        // 15.71.
        s += chord;
        yaw += step;
      }
      continue;
    }
    float dy = 0.f;
    if (pc.type == PieceType::Ramp) dy = pc.rise;
    if (pc.type == PieceType::Gap) dy = -pc.drop;
    // The length is measured level, so a ramp 20 long that rises 5 adds 20 to the distance, not
    // the longer slope.
    const glm::vec3 q = p + forward_of(yaw) * pc.length + glm::vec3(0.f, dy, 0.f);
    spans.push_back({s, s + pc.length, p, q, yaw, static_cast<int>(i), pc.type == PieceType::Gap});
    p = q;
    s += pc.length;
  }
  if (length) *length = s;
  return spans;
}

// Both ends of a span count, so where two road spans meet the earlier one gives the yaw. Off the
// track or inside a gap it returns false and leaves the outputs unchanged.
bool sample(const std::vector<Span>& spans, float s, glm::vec3& point, float& yaw) {
  for (const Span& sp : spans) {
    if (s < sp.s0 || s > sp.s1) continue;
    if (sp.gap) continue;  // the end of a gap is also the start of the next piece
    // Fraction of the way along: 15 in a span from 10 to 30 gives 0.25. The floor prevents a
    // division by zero on a span of no length.
    const float a = (s - sp.s0) / std::max(sp.s1 - sp.s0, 1e-6f);
    point = sp.p0 + (sp.p1 - sp.p0) * a;
    yaw = sp.yaw;
    return true;
  }
  return false;
}

const char* theme_name(Theme theme) {
  switch (theme) {
    case Theme::Harbour:
      return "harbour";
    case Theme::Desert:
      return "desert";
    case Theme::SkyCity:
      return "skycity";
    case Theme::Night:
      return "night";
  }
  // Reached only by a value outside the listed themes.
  return "harbour";
}

// Names without ".json", which load_track adds. Numbers are padded to two digits, from
// checkpoint_01 to checkpoint_20 and challenging_01 to challenging_10. check_levels requires a
// valid file for each name here.
std::vector<std::string> all_level_files() {
  std::vector<std::string> out;
  char buf[32];
  for (int n = 1; n <= 20; ++n) {
    std::snprintf(buf, sizeof buf, "checkpoint_%02d", n);
    out.emplace_back(buf);
  }
  for (int n = 1; n <= 10; ++n) {
    std::snprintf(buf, sizeof buf, "challenging_%02d", n);
    out.emplace_back(buf);
  }
  out.emplace_back("bonus");
  out.emplace_back("timer");
  return out;
}

}  // namespace level_track
