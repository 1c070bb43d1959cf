/*
 * Passes a rewarded-ad load request to the mediation service found through the engine, and does
 * nothing when the services or their mediation part are absent.
 */
#include "game/level/level_ads.h"

#include "engine/engine.h"
#include "sdk/services.h"

#if __has_include("game/ads/AdsManager.h")
#include "game/ads/AdsManager.h"
#define LEVEL_HAS_ADS_MANAGER 1
#endif

namespace level_ads {

void level_start_banners() {
#ifdef LEVEL_HAS_ADS_MANAGER
#endif
}

void interstitial() {
#ifdef LEVEL_HAS_ADS_MANAGER
#endif
}

void load_rewarded(engine::Engine& engine) {
  if (sdk::Services* s = engine.service<sdk::Services>())
    if (s->mediation) s->mediation->load_rewarded();
}

}  // namespace level_ads
