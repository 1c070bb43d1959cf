// Static batching: the renderers of a part of a scene that never moves, merged once when the
// scene is built into one mesh per material, layer and cell of a square grid over the ground.
// A few large draws then replace many small ones (each draw has a fixed cost in the driver,
// large on software GL), and the cells still drop out of view one by one.
//
// The merged renderers stay on their objects, disabled: names, colliders and meshes are still
// there for whoever looks for them. Left alone: objects with a component that has hooks (a
// behaviour may move, hide or recolour them) and everything under them, inactive objects,
// disabled renderers and transparent materials (drawn back to front one by one).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

class MeshRenderer;

struct StaticBatchResult {
  int merged = 0;  ///< renderers merged and disabled
  std::vector<MeshRenderer*> batches;
};

/// Merges the renderers under `root` (its own included) into new children of `root`, named
/// `name` followed by a number, each covering at most one `cell_size` square of the root's
/// x/z plane (no grid for 0). The vertices are in `root`'s space, so the batches follow it
/// should it move.
StaticBatchResult combine_static(GameObject& root, const std::string& name, float cell_size);

}  // namespace engine
