/*
 * Sweeps a cross-section along the arc of a curve and skins it with four strips: top, underside
 * and two sides. The mesh function first lays out rings, each with a position, a banked frame and
 * a distance, and the strips then read their edges from those rings. The lean comes from the same
 * function the track builder uses for the collider boxes, so the drawn road and the driven one
 * stay together. The two ends are left open.
 */
#include "game/track/curve_surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render.h"

namespace level_track {

float curve_bank(const Piece& curve, float box) {
  if (curve.bank == 0.f || curve.segments <= 0) return 0.f;
  const float n = static_cast<float>(curve.segments);
  // With 10 segments and a bank of 12, the box middles at 0.5, 1.5 and 2.5 lean 2, 6 and 10
  // degrees, and the full 12 holds from 3 to 7. A curve of fewer than six boxes never reaches its
  // full bank: four boxes peak at two thirds.
  const float ease = std::clamp(std::min(box, n - box) / 3.f, 0.f, 1.f);
  return (curve.angle > 0.f ? curve.bank : -curve.bank) * ease;
}

namespace {

struct Ring {
  glm::vec3 centre, right, up;
  float s;  ///< metres along the centreline
};

// One face of the road: a strip between two edges of every ring, facing `outward`.
template <class EdgeA, class EdgeB, class Outward>
void strip(engine::Mesh& m, const std::vector<Ring>& rings, EdgeA edge_a, EdgeB edge_b,
           Outward outward, float across_uv) {
  // Each strip adds its own vertices, so normals are smoothed along a face but not across the
  // road's edges, which stay sharp.
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (const Ring& r : rings) {
    m.positions.push_back(edge_a(r));
    m.positions.push_back(edge_b(r));
    m.uvs.push_back({0.f, r.s / across_uv});
    m.uvs.push_back({1.f, r.s / across_uv});
  }
  std::vector<glm::vec3> normals(rings.size() * 2, glm::vec3(0.f));
  for (std::uint32_t i = 0; i + 1 < rings.size(); ++i) {
    const std::uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    // Counter-clockwise seen from outside, whichever way the curve turns.
    const glm::vec3 n = glm::cross(m.positions[base + b] - m.positions[base + a],
                                   m.positions[base + c] - m.positions[base + a]);
    // One test on the first triangle decides the winding of both triangles of the quad.
    const bool keep = glm::dot(n, outward(rings[i])) > 0.f;
    const std::uint32_t tri[6] = {a, keep ? b : c, keep ? c : b, b, keep ? d : c, keep ? c : d};
    for (int t = 0; t < 6; t += 3) {
      const glm::vec3 p0 = m.positions[base + tri[t]], p1 = m.positions[base + tri[t + 1]],
                      p2 = m.positions[base + tri[t + 2]];
      // Area-weighted face normals, summed at the corners: the surface's own smooth normal.
      const glm::vec3 fn = glm::cross(p1 - p0, p2 - p0);
      for (int k = 0; k < 3; ++k) {
        normals[tri[t + k]] += fn;
        m.indices.push_back(base + tri[t + k]);
      }
    }
  }
  // Corners whose triangles have no area get an upward normal instead of a division by zero.
  for (const glm::vec3& n : normals) {
    const float len = glm::length(n);
    m.normals.push_back(len > 1e-9f ? n / len : glm::vec3(0.f, 1.f, 0.f));
  }
}

}  // namespace

// `start_yaw` is the heading at the very start of the arc, not that of the first box, which is
// already turned by half a step.
std::shared_ptr<engine::Mesh> curve_surface_mesh(const Piece& curve, glm::vec3 start,
                                                 float start_yaw, float thickness) {
  const int boxes = std::max(1, curve.segments);
  const int count = boxes * kCurveRingsPerBox;
  const float turn = glm::radians(curve.angle);
  std::vector<Ring> rings;
  rings.reserve(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i <= count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count);
    // On the arc, where the walk's box ends lie too: the chord from the curve's start, at half
    // the heading change.
    const float turned = curve.angle * t;
    // A radius of 20 turned by 90 degrees ends 28.28 m away at 45 degrees, which is 20 m ahead and
    // 20 m to the side. The absolute value keeps the length positive for either turn; the heading
    // carries the sign.
    const float chord = 2.f * curve.radius * std::sin(std::fabs(turn * t) * 0.5f);
    const float yaw = start_yaw + turned;
    const glm::vec3 f = forward_of(yaw);
    const glm::vec3 r0 = side_of(yaw);
    const glm::vec3 u0 = glm::cross(f, r0);
    // Ring 2 of a box falls on its middle, so it gets exactly the lean of the collider box there.
    const float b = glm::radians(curve_bank(curve, t * static_cast<float>(boxes)));
    const glm::vec3 right = r0 * std::cos(b) - u0 * std::sin(b);
    rings.push_back({start + forward_of(start_yaw + turned * 0.5f) * chord, right,
                     glm::cross(f, right), std::fabs(turn * t) * curve.radius});
  }

  engine::Mesh m;
  m.name = "CurveSurface";
  const float h = curve.width * 0.5f, d = thickness;
  // The floor of 1 keeps the texture's length scale from reaching zero on a very narrow road.
  const float uv = std::max(curve.width, 1.f);
  auto left = [h](const Ring& r) { return r.centre - r.right * h; };
  auto right = [h](const Ring& r) { return r.centre + r.right * h; };
  auto left_low = [h, d](const Ring& r) { return r.centre - r.right * h - r.up * d; };
  auto right_low = [h, d](const Ring& r) { return r.centre + r.right * h - r.up * d; };
  strip(
      m, rings, left, right, [](const Ring& r) { return r.up; }, uv);  // the top
  strip(
      m, rings, left_low, right_low, [](const Ring& r) { return -r.up; }, uv);
  strip(
      m, rings, left, left_low, [](const Ring& r) { return -r.right; }, uv);
  strip(
      m, rings, right, right_low, [](const Ring& r) { return r.right; }, uv);
  return engine::make_mesh(std::move(m));
}

}  // namespace level_track
