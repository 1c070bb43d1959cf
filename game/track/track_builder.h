// Builds a level track's objects from its data: road pieces, start point, coins, checkpoints,
// the halfway marker, fire hazards, direction arrows, the finish trigger and its camera anchor.
#pragma once

#include "engine/object.h"
#include "game/track/track_data.h"

namespace level_track {

/// What the scene wiring needs from a built track.
struct Built {
  engine::GameObject* start = nullptr;       ///< "StartPoint"
  engine::GameObject* end_anchor = nullptr;  ///< "EndPoint"
  engine::GameObject* arrow1 = nullptr;
  engine::GameObject* arrow2 = nullptr;
};

/// Builds `track` under `root` (usually inactive; nothing here activates it).
Built build(engine::GameObject& root, const Track& track);

/// Merges the drawn parts of the road, the pillars and the scenery under the level's `root`
/// into a few large meshes (engine/static_batch.h). Call it once the level is dressed: what was
/// given a behaviour by then stays drawn on its own.
void batch_static(engine::GameObject& root);

}  // namespace level_track
