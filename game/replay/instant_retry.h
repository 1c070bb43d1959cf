// The desktop's one-key restart (R, a controller's Back).
#pragma once

namespace engine {
class Engine;
}

namespace replay {

/// The level starts again from its start at the next frame, as the pause panel's Restart does,
/// from wherever the run is (driving, paused, in the finish show, on a result panel, or with a
/// continue about to load). False, doing nothing, when no level is being played.
bool instant_retry(engine::Engine& engine);

}  // namespace replay
