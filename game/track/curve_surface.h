// The road of a curve as one smooth mesh: the boxes that carry the car are turned a step each
// and rolled a step each, so drawn they show saw-toothed edges and a stepped lean. The mesh
// follows the true arc in several rings per box, leans by a bank that changes continuously
// (equal to each box's lean at the box's middle), and takes its normals from its own surface.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "game/track/track_data.h"

namespace engine {
struct Mesh;
}  // namespace engine

namespace level_track {

/// Rings of the drawn surface per collider box of the curve.
inline constexpr int kCurveRingsPerBox = 4;

/// The lean of a curve's road, in degrees (positive lowers the right-hand edge), at `box`
/// boxes along it (0 … segments, fractions between): eased in over the first three boxes and
/// out over the last three, the box of index k leaning as at k + 0.5.
float curve_bank(const Piece& curve, float box);

/// The curve's road (top face, both edges and the underside, `thickness` deep) in the frame the
/// track's centreline is walked in, for a curve that starts at `start` heading `start_yaw`. The
/// top face comes first: a left and a right edge vertex for each of segments ×
/// kCurveRingsPerBox + 1 rings, from the start on.
std::shared_ptr<engine::Mesh> curve_surface_mesh(const Piece& curve, glm::vec3 start,
                                                 float start_yaw, float thickness);

}  // namespace level_track
