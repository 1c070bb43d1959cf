// Proof of a replay: the run is driven again from its start in a new engine, on the recorded
// inputs step by step, and must fail where the recording failed (before each continue) and
// reach the finish at the recorded step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/replay/replay_file.h"

namespace engine {
class Engine;
}

namespace replay {

struct Verification {
  bool ok = false;
  std::uint32_t finish_steps = 0;  ///< the re-driven run's counted steps at its finish (0: none)
  std::string error;               ///< one line when it did not hold
};

/// Drives `r` again in a new engine (headless, rendering off, an in-memory store) into which
/// `install` puts the game and loads the menu. Call with the process-wide state at its start
/// values and no other engine alive; the state is left as the run left it.
Verification verify(const Replay& r, const std::function<void(engine::Engine&)>& install);

}  // namespace replay
