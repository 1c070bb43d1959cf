// The content of one level object of the level scene: a track with its start pose, coins,
// checkpoint, halfway marker, finish and finish-camera anchor.
#pragma once

#include <string>

#include "engine/object.h"

namespace game {

/// What a level's track looks like.
struct LevelSpec {
  std::string name;      ///< the level object's name ("Level3", "ChallengeLevel1", ...)
  float length = 160.f;  ///< road length along +z
  float height = 20.f;   ///< road surface height above the scene origin
  float width = 10.f;    ///< road width
  int coins = 6;         ///< coins spread along the road
  bool mirror_pad = false;  ///< a mirror pad on the road just past the start
};

/// Names of the objects every track holds (tests, scenarios and the placement step use them).
inline constexpr const char* kStartPointName = "StartPoint";
inline constexpr const char* kEndPointName = "EndPoint";

/// The look of checkpoint level n (1 … 20), challenging level n (1 … 10), the timed and the
/// bonus level.
LevelSpec checkpoint_level_spec(int n);
LevelSpec challenging_level_spec(int n);
LevelSpec timer_level_spec();
LevelSpec bonus_level_spec();

/// Builds the track under `root` (children "Road", "StartPoint", "Coins", "Checkpoint",
/// "Half", "Finish", "EndPoint"). `root` is usually inactive; nothing here activates it.
void build_level_track(engine::GameObject& root, const LevelSpec& spec);

}  // namespace game
