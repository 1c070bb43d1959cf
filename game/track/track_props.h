// Scenery around a level track, chosen by its theme: cranes and container stacks on piers in the
// harbour, mesas, cacti and rocks in the desert, towers over a cloud floor in the sky city,
// lit towers and lamp posts at night. Visual only, placed clear of the road, the same on every
// load (the places come from the level's name), a few dozen objects per level sharing their
// meshes and materials.
#pragma once

#include <vector>

#include "engine/object.h"
#include "game/track/track_data.h"

namespace level_track {

/// Builds the props under `root`, as the child "Props".
void build_props(engine::GameObject& root, const Track& track, const std::vector<Span>& spans);

/// How many props a track gets (each prop is a handful of boxes).
inline constexpr int kPropCount = 28;

}  // namespace level_track
