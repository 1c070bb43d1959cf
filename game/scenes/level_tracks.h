// The content of one level object of the level scene, built from its track file in
// content/levels/: road pieces, start pose, coins, checkpoints, halfway marker, fire hazards,
// direction arrows, finish and finish-camera anchor, and the autopilot's route.
#pragma once

#include <string>

#include "engine/object.h"

namespace game {

/// Which track a level object gets.
struct LevelSpec {
  std::string name;         ///< the level object's name ("Level3", "ChallengeLevel1", ...)
  std::string file;         ///< its track file in content/levels/, without ".json"
  bool mirror_pad = false;  ///< a mirror pad on the road just past the start
};

/// Names of the objects every track holds (tests, scenarios and the placement step use them).
inline constexpr const char* kStartPointName = "StartPoint";
inline constexpr const char* kEndPointName = "EndPoint";

/// The track of checkpoint level n (1 … 20), challenging level n (1 … 10), the timed and the
/// bonus level.
LevelSpec checkpoint_level_spec(int n);
LevelSpec challenging_level_spec(int n);
LevelSpec timer_level_spec();
LevelSpec bonus_level_spec();

/// Builds the track under `root` (children "Road", "StartPoint", "Coins", "Checkpoint1", …,
/// "Half", "Finish", "EndPoint", "arrow1", "arrow2"). `root` is usually inactive; nothing here
/// activates it. A track file that does not load is reported on the engine log at error level
/// (naming the file and the field) and leaves the level empty.
void build_level_track(engine::GameObject& root, const LevelSpec& level_spec);

}  // namespace game
