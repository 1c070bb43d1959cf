// Loading and walking level tracks. The walk must match content/levels/make_levels.py, which
// wrote the first version of the files.
#include "game/track/track_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace level_track {

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& file, const std::string& field, const std::string& why) {
  throw std::runtime_error(file + ": " + field + ": " + why);
}

const json& member(const json& obj, const char* key, const std::string& file,
                   const std::string& path) {
  auto it = obj.find(key);
  if (it == obj.end()) fail(file, path + key, "missing");
  return *it;
}

float number(const json& obj, const char* key, const std::string& file, const std::string& path,
             bool positive = false, float fallback = NAN) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (!std::isnan(fallback)) return fallback;
    fail(file, path + key, "missing");
  }
  if (!it->is_number()) fail(file, path + key, "must be a number");
  const float v = it->get<float>();
  if (!std::isfinite(v)) fail(file, path + key, "must be finite");
  if (positive && !(v > 0.f)) fail(file, path + key, "must be greater than 0");
  return v;
}

glm::vec3 vec3(const json& v, const std::string& file, const std::string& field) {
  if (!v.is_array() || v.size() != 3) fail(file, field, "must be an array of 3 numbers");
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) {
    if (!v[i].is_number()) fail(file, field, "must be an array of 3 numbers");
    out[i] = v[i].get<float>();
  }
  return out;
}

PieceType piece_type(const std::string& t, const std::string& file, const std::string& field) {
  if (t == "straight") return PieceType::Straight;
  if (t == "bridge") return PieceType::Bridge;
  if (t == "ramp") return PieceType::Ramp;
  if (t == "gap") return PieceType::Gap;
  if (t == "curve") return PieceType::Curve;
  fail(file, field, "unknown piece type \"" + t + "\"");
}

ItemType item_type(const std::string& t, const std::string& file, const std::string& field) {
  if (t == "coin") return ItemType::Coin;
  if (t == "checkpoint") return ItemType::Checkpoint;
  if (t == "half") return ItemType::Half;
  if (t == "fire") return ItemType::Fire;
  if (t == "arrow1") return ItemType::Arrow1;
  if (t == "arrow2") return ItemType::Arrow2;
  if (t == "complete") return ItemType::Complete;
  fail(file, field, "unknown item type \"" + t + "\"");
}

std::string type_of(const json& obj, const std::string& file, const std::string& path) {
  const json& t = member(obj, "type", file, path);
  if (!t.is_string()) fail(file, path + "type", "must be a string");
  return t.get<std::string>();
}

}  // namespace

Track parse_track(const std::string& json_text, const std::string& file) {
  json doc = json::parse(json_text, nullptr, false);
  if (doc.is_discarded()) fail(file, "(document)", "not valid JSON");
  if (!doc.is_object()) fail(file, "(document)", "must be an object");
  Track t;
  const json& name = member(doc, "name", file, "");
  if (!name.is_string()) fail(file, "name", "must be a string");
  t.name = name.get<std::string>();
  const json& object = member(doc, "object", file, "");
  if (!object.is_string() || object.get<std::string>().empty())
    fail(file, "object", "must be a non-empty string");
  t.object = object.get<std::string>();
  const json& start = member(doc, "start", file, "");
  if (!start.is_object()) fail(file, "start", "must be an object");
  t.start = vec3(member(start, "position", file, "start."), file, "start.position");
  t.start_yaw = number(start, "yaw", file, "start.");
  if (auto it = doc.find("timeout"); it != doc.end()) {
    if (!it->is_boolean()) fail(file, "timeout", "must be true or false");
    t.timeout = it->get<bool>();
  }

  const json& pieces = member(doc, "pieces", file, "");
  if (!pieces.is_array() || pieces.empty()) fail(file, "pieces", "must be a non-empty array");
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string path = "pieces[" + std::to_string(i) + "].";
    const json& pj = pieces[i];
    if (!pj.is_object()) fail(file, path.substr(0, path.size() - 1), "must be an object");
    Piece p;
    p.type = piece_type(type_of(pj, file, path), file, path + "type");
    if (p.type != PieceType::Gap) p.width = number(pj, "width", file, path, true);
    switch (p.type) {
      case PieceType::Straight:
      case PieceType::Bridge:
        p.length = number(pj, "length", file, path, true);
        break;
      case PieceType::Ramp:
        p.length = number(pj, "length", file, path, true);
        p.rise = number(pj, "rise", file, path);
        if (std::fabs(p.rise) > p.length * 0.5f) fail(file, path + "rise", "steeper than 1 in 2");
        break;
      case PieceType::Gap:
        p.length = number(pj, "length", file, path, true);
        p.drop = number(pj, "drop", file, path, false, 0.f);
        break;
      case PieceType::Curve: {
        p.angle = number(pj, "angle", file, path);
        if (p.angle == 0.f || std::fabs(p.angle) > 180.f)
          fail(file, path + "angle", "must be non-zero and at most 180 degrees");
        p.radius = number(pj, "radius", file, path, true);
        const float segs = number(pj, "segments", file, path, true);
        if (segs != std::floor(segs) || segs > 64.f)
          fail(file, path + "segments", "must be a whole number from 1 to 64");
        p.segments = static_cast<int>(segs);
        break;
      }
    }
    t.pieces.push_back(p);
  }

  float length = 0.f;
  const std::vector<Span> spans = walk(t, &length);
  const json& items = member(doc, "items", file, "");
  if (!items.is_array()) fail(file, "items", "must be an array");
  int checkpoints = 0, completes = 0, halves = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string path = "items[" + std::to_string(i) + "].";
    const json& ij = items[i];
    if (!ij.is_object()) fail(file, path.substr(0, path.size() - 1), "must be an object");
    Item it;
    it.type = item_type(type_of(ij, file, path), file, path + "type");
    it.at = number(ij, "at", file, path);
    it.offset = number(ij, "offset", file, path, false, 0.f);
    glm::vec3 p;
    float yaw;
    if (!sample(spans, it.at, p, yaw))
      fail(file, path + "at", "not on the road (off the track or over a gap)");
    checkpoints += it.type == ItemType::Checkpoint;
    completes += it.type == ItemType::Complete;
    halves += it.type == ItemType::Half;
    t.items.push_back(it);
  }
  if (checkpoints < 2) fail(file, "items", "needs at least two checkpoints");
  if (completes != 1) fail(file, "items", "needs exactly one complete trigger");
  if (halves != 1) fail(file, "items", "needs exactly one half marker");

  const json& route = member(doc, "route", file, "");
  if (!route.is_array() || route.size() < 2) fail(file, "route", "needs at least two points");
  for (std::size_t i = 0; i < route.size(); ++i) {
    const std::string field = "route[" + std::to_string(i) + "]";
    const json& r = route[i];
    if (!r.is_array() || r.size() != 4) fail(file, field, "must be [x, y, z, km/h]");
    RoutePoint rp;
    for (int k = 0; k < 4; ++k)
      if (!r[k].is_number()) fail(file, field, "must be [x, y, z, km/h]");
    rp.position = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>()};
    rp.speed = r[3].get<float>();
    if (!(rp.speed > 0.f)) fail(file, field, "speed must be greater than 0");
    t.route.push_back(rp);
  }
  return t;
}

Track load_track(const std::string& content_dir, const std::string& name) {
  const std::string file = name + ".json";
  const std::string path = content_dir + "/levels/" + file;
  std::ifstream in(path);
  if (!in) throw std::runtime_error(file + ": cannot be read (" + path + ")");
  std::stringstream ss;
  ss << in.rdbuf();
  return parse_track(ss.str(), file);
}

glm::vec3 forward_of(float yaw_deg) {
  const float r = glm::radians(yaw_deg);
  return {std::sin(r), 0.f, std::cos(r)};
}

glm::vec3 side_of(float yaw_deg) {
  const float r = glm::radians(yaw_deg);
  return {std::cos(r), 0.f, -std::sin(r)};
}

std::vector<Span> walk(const Track& track, float* length) {
  std::vector<Span> spans;
  glm::vec3 p = track.start;
  float yaw = track.start_yaw;
  float s = 0.f;
  for (std::size_t i = 0; i < track.pieces.size(); ++i) {
    const Piece& pc = track.pieces[i];
    if (pc.type == PieceType::Curve) {
      const float step = pc.angle / static_cast<float>(pc.segments);
      const float chord = 2.f * pc.radius * std::sin(glm::radians(std::fabs(step)) * 0.5f);
      for (int k = 0; k < pc.segments; ++k) {
        const float h = yaw + step * 0.5f;
        const glm::vec3 q = p + forward_of(h) * chord;
        spans.push_back({s, s + chord, p, q, h, static_cast<int>(i), false});
        p = q;
        s += chord;
        yaw += step;
      }
      continue;
    }
    float dy = 0.f;
    if (pc.type == PieceType::Ramp) dy = pc.rise;
    if (pc.type == PieceType::Gap) dy = -pc.drop;
    const glm::vec3 q = p + forward_of(yaw) * pc.length + glm::vec3(0.f, dy, 0.f);
    spans.push_back({s, s + pc.length, p, q, yaw, static_cast<int>(i), pc.type == PieceType::Gap});
    p = q;
    s += pc.length;
  }
  if (length) *length = s;
  return spans;
}

bool sample(const std::vector<Span>& spans, float s, glm::vec3& point, float& yaw) {
  for (const Span& sp : spans) {
    if (s < sp.s0 || s > sp.s1) continue;
    if (sp.gap) continue;  // the end of a gap is also the start of the next piece
    const float a = (s - sp.s0) / std::max(sp.s1 - sp.s0, 1e-6f);
    point = sp.p0 + (sp.p1 - sp.p0) * a;
    yaw = sp.yaw;
    return true;
  }
  return false;
}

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
