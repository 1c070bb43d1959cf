// Sharing replays: the settings panel's export and import, through the folder "shared" beside
// the best replays in the save folder. Export copies every best replay of this build there;
// import takes each replay of this build found there that is faster than the level's best
// replay (or the level has none) as that level's best replay, so its ghost is the one to race.
// An imported run never changes the player's own best times. A file that is damaged or of
// another build is refused, with one log line naming it.
#pragma once

#include <string>

#include "engine/behaviour.h"
#include "engine/ui.h"

namespace engine {
class Engine;
}

namespace replay {

struct ShareResult {
  int done = 0;        ///< files exported or imported
  int refused = 0;     ///< unreadable, damaged or of another build
  int slower = 0;      ///< imports not faster than the level's best replay
  std::string folder;  ///< the exchange folder ("" without a save folder)
};

/// The exchange folder of the engine's store ("" for a store without a folder).
std::string share_folder(engine::Engine& engine);
ShareResult export_replays(engine::Engine& engine);
ShareResult import_replays(engine::Engine& engine);

}  // namespace replay

/// The settings panel's two buttons and their report line.
class ReplayShare final : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> status;

  void ExportReplays();
  void ImportReplays();
  void OnEnable() override;
};
