// Clears the driving read-outs off the screen once the run is over: from the finish line, while
// the finish camera shows the celebration, and under the level-complete panel. A new run loads
// the scene again, and the read-outs come back with it.
#pragma once

#include <vector>

#include "engine/behaviour.h"

namespace game {

class FinishShowHud final : public engine::Behaviour {
 public:
  /// Hidden for the rest of the run once it is over.
  std::vector<engine::Handle<engine::GameObject>> readouts;
  engine::Handle<engine::GameObject> finishCamera;
  engine::Handle<engine::GameObject> completePanel;

  /// The run has reached its finish show or its result.
  bool run_over() const;

  // Late, so a panel that shows the time-out clock again as it opens is overruled in its frame.
  void LateUpdate() override;
};

}  // namespace game
