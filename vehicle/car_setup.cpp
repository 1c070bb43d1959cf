// Car building: one physical layout for every car (collider, wheels and suspension mounts are
// the same, so every car fits every track) dressed in one of eight low-poly bodies and driven by
// its own stats.
//
// A body is made of lofts: cross-sections along the car (z), each a trapezoid with bevelled
// corners, joined face by face with flat normals. The parts of one material are merged into one
// mesh, so a car draws its paint, glass, trim, an accent on some shapes, and its two lamp
// groups, whatever its shape. The meshes of a shape are built once per process and shared.
#include "vehicle/car_setup.h"

#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/process_state.h"
#include "engine/render.h"
#include "vehicle/vehicle.h"

namespace vehicle {
namespace {

using engine::GameObject;
using glm::vec3;

constexpr float kPi = 3.14159265358979323846f;

// Where the wheels are (car frame) and how big: the body's arches are drawn around them.
constexpr vec3 kWheelMount{0.8f, -0.05f, 1.3f};
constexpr float kWheelRadius = 0.38f;
constexpr float kSuspensionRest = 0.35f;
constexpr float kWheelCentreY = kWheelMount.y - kSuspensionRest;

/// A cross-section at `z`: from y0 to y1, half-width w0 at the bottom and w1 at the top; the
/// upper corners are cut by `bevel`, the lower ones by half of it.
struct Section {
  float z, y0, y1, w0, w1, bevel;
};

class MeshBuilder {
 public:
  /// One flat triangle, wound counter-clockwise seen from `outward`'s side.
  void triangle(vec3 a, vec3 b, vec3 c, vec3 outward) {
    vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-7f) return;
    n /= len;
    if (glm::dot(n, outward) < 0.f) {
      std::swap(b, c);
      n = -n;
    }
    for (const vec3& p : {a, b, c}) {
      indices_.push_back(static_cast<std::uint32_t>(positions_.size()));
      positions_.push_back(p);
      normals_.push_back(n);
    }
  }
  void quad(vec3 a, vec3 b, vec3 c, vec3 d, vec3 outward) {
    triangle(a, b, c, outward);
    triangle(a, c, d, outward);
  }

  /// Joins the sections (in increasing z) into a closed solid, shifted by `offset`.
  void loft(const std::vector<Section>& sections, vec3 offset = vec3(0.f)) {
    std::vector<std::array<vec3, 8>> rings;
    for (const Section& s : sections) rings.push_back(ring(s, offset));
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
      const vec3 centre_a = centre(sections[i], offset);
      const vec3 centre_b = centre(sections[i + 1], offset);
      for (int j = 0; j < 8; ++j) {
        const int k = (j + 1) % 8;
        const vec3 a = rings[i][std::size_t(j)], b = rings[i][std::size_t(k)];
        const vec3 c = rings[i + 1][std::size_t(k)], d = rings[i + 1][std::size_t(j)];
        const vec3 mid = 0.25f * (a + b + c + d);
        vec3 out = mid - 0.5f * (centre_a + centre_b);
        out.z = 0.f;
        quad(a, b, c, d, out);
      }
    }
    cap(rings.front(), centre(sections.front(), offset), {0.f, 0.f, -1.f});
    cap(rings.back(), centre(sections.back(), offset), {0.f, 0.f, 1.f});
  }

  /// A box with bevelled edges.
  void box(vec3 c, vec3 size, float bevel) {
    const vec3 h = 0.5f * size;
    bevel = std::min({bevel, h.x, h.y, h.z});
    loft({{c.z - h.z, c.y - h.y + bevel * 0.5f, c.y + h.y - bevel * 0.5f, h.x - bevel, h.x - bevel,
           0.f},
          {c.z - h.z + bevel, c.y - h.y, c.y + h.y, h.x, h.x, bevel},
          {c.z + h.z - bevel, c.y - h.y, c.y + h.y, h.x, h.x, bevel},
          {c.z + h.z, c.y - h.y + bevel * 0.5f, c.y + h.y - bevel * 0.5f, h.x - bevel, h.x - bevel,
           0.f}},
         {c.x, 0.f, 0.f});
  }

  /// A flat panel (glass on a face of the body) facing `outward`.
  void panel(vec3 a, vec3 b, vec3 c, vec3 d, vec3 outward) { quad(a, b, c, d, outward); }

  /// A wheel arch on side `side` (-1 left, +1 right) around the wheel at `z`: a half ring
  /// over the tyre from x0 to x1 (outwards), and, when `well` is set, the dark opening in the
  /// body side at x0.
  void arch(float side, float z, float x0, float x1, bool well) {
    constexpr int kSegments = 7;
    const float r0 = kWheelRadius + 0.05f, r1 = kWheelRadius + 0.14f;
    const vec3 axis_out{side, 0.f, 0.f};
    auto at = [&](float x, float r, float a) {
      return vec3{side * x, kWheelCentreY + r * std::sin(a), z + r * std::cos(a)};
    };
    for (int i = 0; i < kSegments; ++i) {
      const float a0 = kPi * float(i) / kSegments, a1 = kPi * float(i + 1) / kSegments;
      const float am = 0.5f * (a0 + a1);
      const vec3 radial{0.f, std::sin(am), std::cos(am)};
      quad(at(x0, r1, a0), at(x1, r1, a0), at(x1, r1, a1), at(x0, r1, a1), radial);
      quad(at(x0, r0, a0), at(x1, r0, a0), at(x1, r0, a1), at(x0, r0, a1), -radial);
      quad(at(x1, r0, a0), at(x1, r1, a0), at(x1, r1, a1), at(x1, r0, a1), axis_out);
      if (well)
        triangle(at(x0 + 0.004f, 0.f, am), at(x0 + 0.004f, r0, a0), at(x0 + 0.004f, r0, a1),
                 axis_out);
    }
  }

  /// A strip laid on the top of a loft (racing stripes), centred at x, from z0 to z1.
  void stripe(const std::vector<Section>& body, float x, float half_width, float z0, float z1) {
    std::vector<Section> strip;
    for (const Section& s : body)
      if (s.z >= z0 && s.z <= z1)
        strip.push_back({s.z, s.y1 - 0.02f, s.y1 + 0.012f, half_width, half_width, 0.f});
    if (strip.size() >= 2) loft(strip, {x, 0.f, 0.f});
  }

  bool empty() const { return positions_.empty(); }

  /// The mesh in its own unit box, placed back by its object's position and scale (like the
  /// box parts of a track: the transform tells where a part is and how big it is).
  struct Part {
    std::shared_ptr<engine::Mesh> mesh;
    vec3 position{0.f};
    vec3 scale{1.f};
    friend bool operator==(const Part&, const Part&) = default;
  };
  Part finish(const char* name) const {
    vec3 lo = positions_.front(), hi = positions_.front();
    for (const vec3& p : positions_) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    Part part;
    part.position = 0.5f * (lo + hi);
    part.scale = glm::max(hi - lo, vec3(1e-3f));
    engine::Mesh m;
    m.name = name;
    m.positions.reserve(positions_.size());
    for (const vec3& p : positions_) m.positions.push_back((p - part.position) / part.scale);
    // Normals follow the inverse scaling (the renderer's normal matrix undoes it).
    for (const vec3& n : normals_) m.normals.push_back(glm::normalize(n * part.scale));
    m.uvs.assign(positions_.size(), glm::vec2(0.f));
    m.indices = indices_;
    part.mesh = engine::make_mesh(std::move(m));
    return part;
  }

 private:
  static std::array<vec3, 8> ring(const Section& s, vec3 o) {
    const float b = std::min(s.bevel, 0.45f * std::max(s.y1 - s.y0, 0.f));
    const float lb = 0.5f * b;
    // Counter-clockwise seen from +z, starting at the bottom right.
    return {{o + vec3{s.w0 - lb, s.y0, s.z}, o + vec3{s.w0, s.y0 + lb, s.z},
             o + vec3{s.w1, s.y1 - b, s.z}, o + vec3{s.w1 - b, s.y1, s.z},
             o + vec3{-s.w1 + b, s.y1, s.z}, o + vec3{-s.w1, s.y1 - b, s.z},
             o + vec3{-s.w0, s.y0 + lb, s.z}, o + vec3{-s.w0 + lb, s.y0, s.z}}};
  }
  static vec3 centre(const Section& s, vec3 o) { return o + vec3{0.f, 0.5f * (s.y0 + s.y1), s.z}; }
  void cap(const std::array<vec3, 8>& r, vec3 c, vec3 outward) {
    for (int j = 0; j < 8; ++j)
      triangle(c, r[std::size_t(j)], r[std::size_t((j + 1) % 8)], outward);
  }

  std::vector<vec3> positions_;
  std::vector<vec3> normals_;
  std::vector<std::uint32_t> indices_;
};

enum Role { kPaint, kGlass, kTrim, kAccent, kHeadLamps, kTailLamps, kRoles };
constexpr const char* kRoleNames[kRoles] = {"Paint",  "Glass",     "Trim",
                                            "Accent", "HeadLamps", "TailLamps"};

/// A body being built: one builder per material.
struct Body {
  std::array<MeshBuilder, kRoles> part;
  MeshBuilder& paint() { return part[kPaint]; }
  MeshBuilder& glass() { return part[kGlass]; }
  MeshBuilder& trim() { return part[kTrim]; }
  MeshBuilder& accent() { return part[kAccent]; }

  /// A pair of lamps (left and right) at x = ±x facing forward (front) or back.
  void lamps(bool front, float x, float y, float z, vec3 size) {
    MeshBuilder& m = part[front ? kHeadLamps : kTailLamps];
    m.box({-x, y, z}, size, 0.02f);
    m.box({x, y, z}, size, 0.02f);
  }
  /// Bumpers across the car's front and back.
  void bumpers(float front_z, float back_z, float y, float half_width, float depth) {
    trim().box({0.f, y, front_z}, {2.f * half_width, 0.2f, depth}, 0.06f);
    trim().box({0.f, y, back_z}, {2.f * half_width, 0.2f, depth}, 0.06f);
  }
  /// Arches over all four wheels, from the body side at `x0` outwards.
  void arches(float x0, float x1, bool wells) {
    for (float side : {-1.f, 1.f})
      for (float z : {kWheelMount.z, -kWheelMount.z}) trim().arch(side, z, x0, x1, wells);
  }
  /// A glass panel on the slope from (za, ya) to (zb, yb) (windscreen or rear window), from
  /// half-width wa at a to wb at b, lifted off the body a little.
  void slope_glass(float za, float ya, float zb, float yb, float wa, float wb) {
    const vec3 along{0.f, yb - ya, zb - za};
    vec3 n = glm::normalize(vec3{0.f, along.z, -along.y});
    if (n.y < 0.f) n = -n;
    const vec3 a{0.f, ya, za};
    const vec3 p0 = a + 0.08f * along + 0.012f * n, p1 = a + 0.92f * along + 0.012f * n;
    glass().panel(p0 + vec3{-wa, 0.f, 0.f}, p0 + vec3{wa, 0.f, 0.f}, p1 + vec3{wb, 0.f, 0.f},
                  p1 + vec3{-wb, 0.f, 0.f}, n);
  }
  /// Side windows: flat panels on both sides at x = ±x, from z0 to z1 and y0 to y1.
  void side_glass(float x, float z0, float z1, float y0, float y1) {
    for (float s : {-1.f, 1.f})
      glass().panel({s * x, y0, z0}, {s * x, y0, z1}, {s * x, y1, z1}, {s * x, y1, z0},
                    {s, 0.f, 0.f});
  }
  /// A pillar: a thin painted band around the glass section `g` at z (splits the windows).
  void pillar(Section g, float z) {
    constexpr float kHalf = 0.05f, kOut = 0.012f;
    g.w0 += kOut;
    g.w1 += kOut;
    g.y1 += 0.005f;
    Section a = g, c = g;
    a.z = z - kHalf;
    c.z = z + kHalf;
    paint().loft({a, c});
  }
  /// Door mirrors on both sides at x = ±x.
  void mirrors(float x, float y, float z) {
    for (float s : {-1.f, 1.f}) trim().box({s * x, y, z}, {0.14f, 0.09f, 0.1f}, 0.02f);
  }
};

void sedan(Body& b) {
  const std::vector<Section> hull = {
      {-2.15f, -0.22f, 0.18f, 0.84f, 0.78f, 0.08f}, {-2.f, -0.3f, 0.3f, 0.9f, 0.84f, 0.12f},
      {-1.3f, -0.3f, 0.32f, 0.9f, 0.84f, 0.12f},    {0.9f, -0.3f, 0.3f, 0.9f, 0.84f, 0.12f},
      {1.9f, -0.3f, 0.16f, 0.9f, 0.82f, 0.1f},      {2.15f, -0.22f, 0.04f, 0.84f, 0.74f, 0.06f}};
  b.paint().loft(hull);
  b.glass().loft({{-1.45f, 0.28f, 0.3f, 0.8f, 0.78f, 0.f},
                  {-0.9f, 0.28f, 0.8f, 0.8f, 0.64f, 0.08f},
                  {0.3f, 0.28f, 0.8f, 0.8f, 0.64f, 0.08f},
                  {1.1f, 0.26f, 0.28f, 0.82f, 0.8f, 0.f}});
  b.paint().loft(
      {{-0.95f, 0.78f, 0.84f, 0.67f, 0.63f, 0.03f}, {0.35f, 0.78f, 0.84f, 0.67f, 0.63f, 0.03f}});
  b.pillar({0.f, 0.28f, 0.8f, 0.8f, 0.64f, 0.08f}, -0.3f);
  b.mirrors(0.88f, 0.38f, 0.85f);
  b.bumpers(2.14f, -2.14f, -0.2f, 0.9f, 0.16f);
  b.trim().box({0.f, -0.05f, 2.13f}, {0.8f, 0.1f, 0.05f}, 0.02f);  // grille
  b.arches(0.88f, 0.96f, true);
  b.lamps(true, 0.58f, -0.04f, 2.13f, {0.36f, 0.11f, 0.06f});
  b.lamps(false, 0.6f, 0.08f, -2.14f, {0.4f, 0.13f, 0.06f});
}

void pickup(Body& b) {
  b.paint().loft({{-2.25f, -0.24f, 0.3f, 0.86f, 0.84f, 0.06f},
                  {-2.15f, -0.3f, 0.36f, 0.9f, 0.88f, 0.1f},
                  {1.f, -0.3f, 0.36f, 0.9f, 0.88f, 0.1f},
                  {1.9f, -0.3f, 0.22f, 0.9f, 0.86f, 0.1f},
                  {2.25f, -0.22f, 0.08f, 0.84f, 0.8f, 0.06f}});
  // The cab, its windscreen sloping down to the bonnet.
  b.paint().loft({{-0.55f, 0.3f, 1.f, 0.88f, 0.8f, 0.1f},
                  {0.45f, 0.3f, 1.f, 0.88f, 0.8f, 0.1f},
                  {1.f, 0.3f, 0.38f, 0.88f, 0.86f, 0.02f}});
  b.slope_glass(0.45f, 1.f, 1.f, 0.38f, 0.7f, 0.78f);
  b.side_glass(0.875f, -0.4f, 0.42f, 0.55f, 0.88f);
  b.mirrors(0.96f, 0.6f, 0.5f);
  b.glass().panel({-0.68f, 0.52f, -0.56f}, {0.68f, 0.52f, -0.56f}, {0.66f, 0.88f, -0.56f},
                  {-0.66f, 0.88f, -0.56f}, {0.f, 0.f, -1.f});
  // The bed: sides and tailgate on the hull, a dark floor between them.
  b.paint().box({-0.84f, 0.5f, -1.37f}, {0.12f, 0.3f, 1.66f}, 0.03f);
  b.paint().box({0.84f, 0.5f, -1.37f}, {0.12f, 0.3f, 1.66f}, 0.03f);
  b.trim().box({0.f, 0.5f, -2.17f}, {1.76f, 0.3f, 0.08f}, 0.02f);
  b.trim().box({0.f, 0.37f, -1.37f}, {1.58f, 0.03f, 1.62f}, 0.f);
  b.bumpers(2.22f, -2.24f, -0.2f, 0.92f, 0.18f);
  b.trim().box({0.f, -0.02f, 2.24f}, {1.f, 0.16f, 0.05f}, 0.02f);
  b.arches(0.88f, 0.98f, true);
  b.lamps(true, 0.6f, 0.f, 2.23f, {0.34f, 0.14f, 0.06f});
  b.lamps(false, 0.7f, 0.15f, -2.25f, {0.18f, 0.28f, 0.05f});
}

void sports(Body& b) {
  const std::vector<Section> hull = {
      {-2.15f, -0.2f, 0.2f, 0.88f, 0.8f, 0.06f}, {-2.05f, -0.3f, 0.3f, 0.95f, 0.86f, 0.12f},
      {-1.2f, -0.3f, 0.3f, 0.96f, 0.86f, 0.12f}, {0.6f, -0.3f, 0.22f, 0.96f, 0.86f, 0.12f},
      {1.9f, -0.3f, 0.02f, 0.92f, 0.8f, 0.1f},   {2.2f, -0.26f, -0.08f, 0.84f, 0.7f, 0.06f}};
  b.paint().loft(hull);
  b.glass().loft({{-1.2f, 0.28f, 0.3f, 0.78f, 0.76f, 0.f},
                  {-0.5f, 0.28f, 0.68f, 0.78f, 0.56f, 0.08f},
                  {0.1f, 0.27f, 0.68f, 0.8f, 0.56f, 0.08f},
                  {1.f, 0.2f, 0.22f, 0.8f, 0.78f, 0.f}});
  b.paint().loft(
      {{-0.55f, 0.66f, 0.71f, 0.59f, 0.55f, 0.02f}, {0.13f, 0.66f, 0.71f, 0.59f, 0.55f, 0.02f}});
  b.mirrors(0.86f, 0.36f, 0.65f);
  b.accent().stripe(hull, 0.f, 0.16f, 0.6f, 2.2f);
  b.accent().stripe(hull, 0.f, 0.16f, -2.15f, -1.2f);
  // The wing on two posts, with end plates.
  b.trim().box({0.f, 0.64f, -1.9f}, {1.8f, 0.06f, 0.4f}, 0.02f);
  for (float s : {-1.f, 1.f}) {
    b.trim().box({s * 0.55f, 0.46f, -1.86f}, {0.07f, 0.32f, 0.14f}, 0.01f);
    b.trim().box({s * 0.9f, 0.62f, -1.9f}, {0.04f, 0.18f, 0.42f}, 0.01f);
    b.trim().box({s * 0.955f, 0.04f, -0.6f}, {0.04f, 0.16f, 0.6f}, 0.01f);  // side intake
  }
  b.trim().box({0.f, -0.26f, 2.12f}, {1.7f, 0.1f, 0.2f}, 0.03f);  // splitter
  b.trim().box({0.f, -0.2f, -2.12f}, {1.8f, 0.16f, 0.12f}, 0.04f);
  b.arches(0.94f, 1.f, true);
  b.lamps(true, 0.55f, -0.16f, 2.16f, {0.4f, 0.08f, 0.08f});
  b.lamps(false, 0.6f, 0.12f, -2.14f, {0.46f, 0.08f, 0.06f});
}

void suv(Body& b) {
  b.paint().loft({{-2.2f, -0.22f, 0.38f, 0.88f, 0.84f, 0.08f},
                  {-2.1f, -0.3f, 0.48f, 0.94f, 0.9f, 0.14f},
                  {1.2f, -0.3f, 0.46f, 0.94f, 0.9f, 0.14f},
                  {2.f, -0.3f, 0.36f, 0.94f, 0.88f, 0.12f},
                  {2.2f, -0.2f, 0.22f, 0.88f, 0.82f, 0.08f}});
  b.glass().loft({{-2.05f, 0.45f, 1.1f, 0.86f, 0.76f, 0.08f},
                  {0.6f, 0.45f, 1.1f, 0.86f, 0.76f, 0.08f},
                  {1.3f, 0.44f, 0.48f, 0.88f, 0.86f, 0.f}});
  b.paint().loft(
      {{-2.08f, 1.08f, 1.15f, 0.8f, 0.77f, 0.03f}, {0.65f, 1.08f, 1.15f, 0.8f, 0.77f, 0.03f}});
  for (float z : {-1.25f, -0.3f}) b.pillar({0.f, 0.45f, 1.1f, 0.86f, 0.76f, 0.08f}, z);
  b.mirrors(0.95f, 0.6f, 0.95f);
  for (float s : {-1.f, 1.f}) {
    b.trim().box({s * 0.62f, 1.2f, -0.7f}, {0.06f, 0.06f, 2.3f}, 0.01f);  // roof rails
    b.trim().box({s * 0.96f, -0.22f, 0.f}, {0.06f, 0.1f, 1.8f}, 0.02f);   // side steps
  }
  b.bumpers(2.2f, -2.2f, -0.18f, 0.96f, 0.22f);
  b.trim().box({0.f, 0.12f, 2.2f}, {1.1f, 0.2f, 0.05f}, 0.02f);    // grille
  b.trim().box({0.f, 0.5f, -2.2f}, {0.62f, 0.62f, 0.16f}, 0.08f);  // spare wheel
  b.arches(0.92f, 1.02f, true);
  b.lamps(true, 0.65f, 0.14f, 2.2f, {0.3f, 0.14f, 0.06f});
  b.lamps(false, 0.78f, 0.3f, -2.21f, {0.16f, 0.32f, 0.05f});
}

void buggy(Body& b) {
  b.paint().loft({{-1.9f, -0.3f, 0.05f, 0.7f, 0.7f, 0.05f},
                  {-1.6f, -0.32f, 0.2f, 0.76f, 0.72f, 0.08f},
                  {0.8f, -0.32f, 0.2f, 0.76f, 0.72f, 0.08f},
                  {1.7f, -0.28f, 0.05f, 0.7f, 0.6f, 0.08f},
                  {2.f, -0.22f, -0.06f, 0.6f, 0.5f, 0.04f}});
  // The roll cage: four posts, two rails and two cross bars.
  for (float s : {-1.f, 1.f}) {
    b.trim().box({s * 0.62f, 0.62f, 0.55f}, {0.08f, 0.86f, 0.08f}, 0.01f);
    b.trim().box({s * 0.62f, 0.62f, -0.85f}, {0.08f, 0.86f, 0.08f}, 0.01f);
    b.trim().box({s * 0.62f, 1.06f, -0.15f}, {0.08f, 0.08f, 1.48f}, 0.01f);
    b.trim().box({s * 0.3f, 0.32f, -0.3f}, {0.46f, 0.28f, 0.55f}, 0.05f);  // seats
  }
  b.trim().box({0.f, 1.06f, 0.55f}, {1.32f, 0.08f, 0.08f}, 0.01f);
  b.trim().box({0.f, 1.06f, -0.85f}, {1.32f, 0.08f, 0.08f}, 0.01f);
  b.trim().box({0.f, 0.42f, -1.45f}, {1.f, 0.45f, 0.75f}, 0.08f);    // engine
  b.paint().box({0.f, 1.14f, -0.15f}, {1.36f, 0.06f, 1.5f}, 0.02f);  // roof panel
  b.glass().panel({-0.55f, 0.2f, 0.62f}, {0.55f, 0.2f, 0.62f}, {0.52f, 0.55f, 0.58f},
                  {-0.52f, 0.55f, 0.58f}, {0.f, 0.3f, 1.f});
  b.trim().box({0.f, -0.16f, 2.f}, {1.3f, 0.14f, 0.12f}, 0.04f);  // nudge bar
  b.arches(0.66f, 0.98f, false);
  b.lamps(true, 0.34f, -0.08f, 1.98f, {0.2f, 0.1f, 0.06f});
  b.lamps(false, 0.5f, 0.1f, -1.92f, {0.16f, 0.1f, 0.05f});
}

void muscle(Body& b) {
  const std::vector<Section> hull = {
      {-2.3f, -0.22f, 0.22f, 0.88f, 0.82f, 0.06f}, {-2.2f, -0.3f, 0.34f, 0.94f, 0.88f, 0.1f},
      {-1.4f, -0.3f, 0.36f, 0.94f, 0.88f, 0.1f},   {1.f, -0.3f, 0.36f, 0.94f, 0.88f, 0.1f},
      {2.1f, -0.3f, 0.26f, 0.94f, 0.86f, 0.08f},   {2.3f, -0.24f, 0.14f, 0.9f, 0.82f, 0.05f}};
  b.paint().loft(hull);
  b.glass().loft({{-1.6f, 0.34f, 0.36f, 0.82f, 0.8f, 0.f},
                  {-0.55f, 0.34f, 0.78f, 0.82f, 0.66f, 0.06f},
                  {0.25f, 0.34f, 0.78f, 0.82f, 0.66f, 0.06f},
                  {0.95f, 0.33f, 0.35f, 0.84f, 0.82f, 0.f}});
  b.paint().loft(
      {{-0.6f, 0.76f, 0.82f, 0.69f, 0.65f, 0.03f}, {0.3f, 0.76f, 0.82f, 0.69f, 0.65f, 0.03f}});
  b.pillar({0.f, 0.34f, 0.78f, 0.82f, 0.66f, 0.06f}, -0.2f);
  b.mirrors(0.9f, 0.44f, 0.7f);
  for (float x : {-0.24f, 0.24f}) {
    b.accent().stripe(hull, x, 0.09f, 1.f, 2.3f);
    b.accent().stripe(hull, x, 0.09f, -2.3f, -1.4f);
  }
  b.trim().box({0.f, 0.42f, 1.35f}, {0.5f, 0.14f, 0.8f}, 0.04f);   // bonnet scoop
  b.trim().box({0.f, 0.41f, -2.17f}, {1.7f, 0.08f, 0.2f}, 0.02f);  // ducktail lip
  b.bumpers(2.3f, -2.3f, -0.2f, 0.94f, 0.12f);
  b.trim().box({0.f, 0.02f, 2.31f}, {1.2f, 0.16f, 0.04f}, 0.02f);  // grille
  b.arches(0.92f, 1.01f, true);
  b.lamps(true, 0.7f, 0.03f, 2.31f, {0.22f, 0.14f, 0.05f});
  b.lamps(false, 0.55f, 0.1f, -2.3f, {0.62f, 0.12f, 0.05f});
}

void truck(Body& b) {
  // Cab over the front axle, a box body behind it.
  b.paint().loft({{0.35f, -0.3f, 1.45f, 0.94f, 0.9f, 0.12f},
                  {2.f, -0.3f, 1.45f, 0.94f, 0.9f, 0.12f},
                  {2.25f, -0.26f, 1.25f, 0.9f, 0.86f, 0.08f}});
  b.glass().panel({-0.8f, 0.68f, 2.256f}, {0.8f, 0.68f, 2.256f}, {0.76f, 1.12f, 2.256f},
                  {-0.76f, 1.12f, 2.256f}, {0.f, 0.f, 1.f});
  b.side_glass(0.945f, 1.25f, 1.95f, 0.68f, 1.15f);
  // Low enough that the chase view sees the road over it.
  b.accent().box({0.f, 0.6f, -0.95f}, {1.92f, 1.2f, 2.6f}, 0.06f);
  b.trim().box({0.f, -0.14f, -0.95f}, {1.3f, 0.28f, 2.7f}, 0.02f);  // frame
  b.trim().box({0.f, 1.5f, 1.15f}, {1.6f, 0.1f, 1.f}, 0.04f);       // roof deflector
  b.trim().box({0.f, -0.2f, 2.3f}, {1.96f, 0.24f, 0.16f}, 0.05f);   // bumper
  b.trim().box({0.f, 0.3f, 2.26f}, {1.2f, 0.36f, 0.04f}, 0.02f);    // grille
  for (float s : {-1.f, 1.f}) {
    b.trim().box({s * 0.9f, 0.06f, -1.3f}, {0.16f, 0.06f, 0.95f}, 0.01f);  // mudguard
    b.trim().box({s * 0.99f, 0.95f, 1.85f}, {0.04f, 0.3f, 0.1f}, 0.01f);   // mirror
  }
  b.trim().arch(-1.f, kWheelMount.z, 0.92f, 1.f, true);
  b.trim().arch(1.f, kWheelMount.z, 0.92f, 1.f, true);
  b.lamps(true, 0.7f, 0.06f, 2.27f, {0.3f, 0.14f, 0.05f});
  b.lamps(false, 0.78f, 0.2f, -2.26f, {0.16f, 0.3f, 0.05f});
}

void van(Body& b) {
  b.paint().loft({{-2.2f, -0.26f, 1.12f, 0.86f, 0.82f, 0.08f},
                  {-2.1f, -0.3f, 1.2f, 0.92f, 0.86f, 0.14f},
                  {1.2f, -0.3f, 1.2f, 0.92f, 0.86f, 0.14f},
                  {1.85f, -0.3f, 0.5f, 0.92f, 0.9f, 0.12f},
                  {2.2f, -0.24f, 0.32f, 0.86f, 0.82f, 0.08f}});
  b.slope_glass(1.2f, 1.2f, 1.85f, 0.5f, 0.7f, 0.8f);
  b.glass().loft(
      {{-1.9f, 0.55f, 0.98f, 0.935f, 0.9f, 0.f}, {1.15f, 0.55f, 0.98f, 0.935f, 0.9f, 0.f}});
  for (float z : {-0.85f, 0.2f}) b.pillar({0.f, 0.55f, 0.98f, 0.935f, 0.9f, 0.f}, z);
  b.mirrors(1.f, 0.6f, 1.3f);
  b.glass().panel({-0.6f, 0.6f, -2.206f}, {0.6f, 0.6f, -2.206f}, {0.58f, 1.f, -2.206f},
                  {-0.58f, 1.f, -2.206f}, {0.f, 0.f, -1.f});
  b.trim().box({0.f, 0.2f, -0.2f}, {1.9f, 0.06f, 3.8f}, 0.f);  // rubbing strip
  b.bumpers(2.2f, -2.2f, -0.2f, 0.93f, 0.16f);
  b.trim().box({0.f, 0.12f, 2.21f}, {1.f, 0.14f, 0.05f}, 0.02f);
  b.arches(0.9f, 0.99f, true);
  b.lamps(true, 0.62f, 0.2f, 2.2f, {0.3f, 0.13f, 0.06f});
  b.lamps(false, 0.8f, 0.25f, -2.21f, {0.14f, 0.36f, 0.05f});
}

struct ShapeDef {
  const char* name;
  void (*build)(Body&);
};
constexpr std::array<ShapeDef, kCarShapeCount> kShapes = {{{"sedan", sedan},
                                                           {"pickup", pickup},
                                                           {"sports", sports},
                                                           {"suv", suv},
                                                           {"buggy", buggy},
                                                           {"muscle", muscle},
                                                           {"truck", truck},
                                                           {"van", van}}};

int wrap_shape(int shape) { return ((shape % kCarShapeCount) + kCarShapeCount) % kCarShapeCount; }

using ShapeParts = std::array<std::optional<MeshBuilder::Part>, kRoles>;

// Meshes are immutable and the same for every car of a shape, so each shape is built once per
// launch and shared by every car built from it.
std::mutex g_shape_mutex;
std::array<std::optional<ShapeParts>, kCarShapeCount> g_shape_parts;
engine::ResetOnRelaunch reset_shape_parts{"car body meshes", g_shape_parts};

const ShapeParts& shape_parts(int shape) {
  std::lock_guard<std::mutex> lock(g_shape_mutex);
  auto& slot = g_shape_parts[std::size_t(shape)];
  if (!slot) {
    Body body;
    kShapes[std::size_t(shape)].build(body);
    ShapeParts parts;
    for (int r = 0; r < kRoles; ++r)
      if (!body.part[std::size_t(r)].empty())
        parts[std::size_t(r)] = body.part[std::size_t(r)].finish(kRoleNames[r]);
    slot = std::move(parts);
  }
  return *slot;
}

std::shared_ptr<engine::Material> material(const char* name, glm::vec4 color,
                                           const char* shader = "Standard") {
  auto m = std::make_shared<engine::Material>(shader);
  m->set_name(name);
  m->set_color(color);
  return m;
}

GameObject& visual(engine::Engine& e, GameObject& parent, const std::string& name, vec3 pos,
                   vec3 scale, std::shared_ptr<engine::Mesh> mesh,
                   std::shared_ptr<engine::Material> mat) {
  GameObject& o = e.create_object(name, &parent);
  o.transform().set_local_position(pos);
  o.transform().set_local_scale(scale);
  auto& r = o.add_component<engine::MeshRenderer>();
  r.mesh = std::move(mesh);
  r.shared_materials.push_back(std::move(mat));
  return o;
}

GameObject& camera_view(engine::Engine& e, GameObject& parent, const char* name, vec3 pos,
                        vec3 euler, bool shown) {
  GameObject& o = e.create_object(name, &parent);
  o.transform().set_local_position(pos);
  o.transform().set_local_euler_angles(euler);
  o.add_component<engine::Camera>();
  o.set_active(shown);
  return o;
}

}  // namespace

const char* car_shape_name(int shape) { return kShapes[std::size_t(wrap_shape(shape))].name; }

int car_shape_index(std::string_view name) {
  for (int s = 0; s < kCarShapeCount; ++s)
    if (name == kShapes[std::size_t(s)].name) return s;
  return -1;
}

GameObject& build_car(engine::Engine& e, const CarLook& look) {
  return build_car(e, nullptr, look);
}

GameObject& build_car(engine::Engine& e, GameObject* parent, const CarLook& look) {
  const ShapeParts& parts = shape_parts(wrap_shape(look.shape));
  GameObject& car = e.create_object(look.name, parent);

  auto& body = car.add_component<engine::RigidBody>();
  body.mass = look.stats.mass;
  // Drag is the controller's; a low centre of mass keeps the car on its wheels.
  body.linear_damping = 0.f;
  body.angular_damping = 0.1f;
  body.center_of_mass_offset = {0.f, -0.25f, 0.f};
  auto& chassis = car.add_component<engine::BoxCollider>();
  chassis.size = CarDimensions::kChassisSize;

  GameObject& shell = e.create_object("CarTrigger", &car);
  shell.transform().set_local_position({0.f, 0.15f, 0.f});
  auto& trigger = shell.add_component<engine::BoxCollider>();
  trigger.is_trigger = true;
  trigger.size = CarDimensions::kTriggerSize;

  // Materials of this car; paint first (the body's first part carries the car's colour).
  const glm::vec4 paint = look.body_color;
  // Stripes stand out: lighter on a dark paint, darker on a light one.
  const float lightness = glm::dot(glm::vec3(paint), glm::vec3(0.3f, 0.59f, 0.11f));
  glm::vec4 accent = glm::mix(paint, glm::vec4(lightness > 0.6f ? 0.1f : 1.f), 0.55f);
  accent.a = 1.f;
  const std::array<std::shared_ptr<engine::Material>, kRoles> mats = {
      material("CarPaint", paint),
      material("CarGlass", {0.1f, 0.14f, 0.2f, 1.f}),
      material("CarTrim", {0.13f, 0.13f, 0.14f, 1.f}),
      material("CarAccent", accent),
      material("FrontLight", {1.f, 0.96f, 0.78f, 1.f}, "Unlit"),
      material("BrakeLight", {0.95f, 0.08f, 0.06f, 1.f}, "Unlit")};

  GameObject& body_group = e.create_object("Body", &car);
  for (int r = kPaint; r <= kAccent; ++r)
    if (const auto& p = parts[std::size_t(r)])
      visual(e, body_group, kRoleNames[r], p->position, p->scale, p->mesh, mats[std::size_t(r)]);

  auto& controller = car.add_component<CarController>();
  controller.wheel_half_extents = kWheelMount;
  controller.wheel_radius = kWheelRadius;
  controller.suspension_rest = kSuspensionRest;
  controller.stats = look.stats;
  controller.maxspeed = look.stats.max_speed;
  controller.engineTorque = look.stats.engine_torque;

  // Wheels: the tyre is the wheel object itself, turned so the cylinder's axis is the axle; its
  // children are only the rim variants (the rim chooser counts on that).
  auto tyre_mat = material("Tyre", {0.05f, 0.05f, 0.05f, 1.f});
  auto tyre_mesh = engine::cylinder_mesh(16);
  struct RimLook {
    std::shared_ptr<engine::Mesh> mesh;
    float radius;
    glm::vec4 color;
  };
  const RimLook rims[3] = {{engine::cylinder_mesh(24), 0.62f, {0.78f, 0.8f, 0.82f, 1.f}},
                           {engine::cylinder_mesh(6), 0.7f, {0.2f, 0.2f, 0.22f, 1.f}},
                           {engine::cylinder_mesh(10), 0.76f, {0.85f, 0.68f, 0.2f, 1.f}}};
  std::shared_ptr<engine::Material> rim_mats[3];
  for (int r = 0; r < 3; ++r) rim_mats[r] = material("Rim", rims[r].color);
  const char* wheel_names[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  const vec3 h = controller.wheel_half_extents;
  const float diameter = 2.f * controller.wheel_radius;
  for (int i = 0; i < 4; ++i) {
    vec3 pos{i % 2 == 0 ? -h.x : h.x, h.y - controller.suspension_rest, i < 2 ? h.z : -h.z};
    GameObject& wheel =
        visual(e, car, wheel_names[i], pos, {diameter, 0.3f, diameter}, tyre_mesh, tyre_mat);
    wheel.transform().set_local_euler_angles({0.f, 0.f, 90.f});
    for (int r = 0; r < 3; ++r) {
      GameObject& rim = visual(e, wheel, "Rim" + std::to_string(r), vec3(0.f),
                               {rims[r].radius, 1.06f, rims[r].radius}, rims[r].mesh, rim_mats[r]);
      rim.set_active(r == 0);
    }
    controller.wheels[std::size_t(i)] = wheel;
  }

  // Lamps: each group one mesh, switched as a whole by the level's light effects.
  const std::pair<const char*, int> lamp_groups[2] = {{"FrontLights", kHeadLamps},
                                                      {"BrakeLights", kTailLamps}};
  for (const auto& [name, role] : lamp_groups) {
    const auto& p = parts[std::size_t(role)];
    GameObject& group = e.create_object(name, &car);
    visual(e, group, "Lamps", p->position, p->scale, p->mesh, mats[std::size_t(role)])
        .get_component<engine::MeshRenderer>()
        ->cast_shadows = false;
  }

  if (look.cameras) {
    GameObject& cams = e.create_object("Cameras", &car);
    camera_view(e, cams, "cam1", {0.f, 0.75f, 0.9f}, {4.f, 0.f, 0.f}, false);
    camera_view(e, cams, "cam2", {0.f, 4.5f, -11.f}, {16.f, 0.f, 0.f}, false);
    camera_view(e, cams, "cam3", {4.5f, 1.2f, 0.5f}, {5.f, -90.f, 0.f}, false);
    camera_view(e, cams, "mainCam", {0.f, 2.4f, -6.5f}, {12.f, 0.f, 0.f}, true);
  }
  return car;
}

}  // namespace vehicle
