// The route of a level track (what the autopilot follows), kept on the level's root object.
#pragma once

#include <vector>

#include "engine/object.h"
#include "game/track/track_data.h"

class TrackRoute final : public engine::Component {
 public:
  std::vector<level_track::RoutePoint> points;
  bool timeout = false;  ///< the level runs the time-out clock
};
