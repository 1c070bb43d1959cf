// The level's requests to the ad layer. Each is skipped when its facade or SDK is missing, so
// level play never depends on ads being there.
#pragma once

namespace engine {
class Engine;
}

namespace level_ads {

/// Level start: hide the corner banners, show the smart banner.
void level_start_banners(engine::Engine& engine);
/// The in-level interstitial (pause, completion, failure).
void interstitial(engine::Engine& engine);
/// Asks the mediation SDK to load a rewarded video (result and fail panels offer one).
void load_rewarded(engine::Engine& engine);

}  // namespace level_ads
