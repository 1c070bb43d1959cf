/*
 * Passes the level's ad requests to the ads manager, which may be absent.
 */
#include "game/track/level_ads.h"

#include "game/ads/AdsManager.h"
#include "sdk/mediation.h"
#include "sdk/services.h"

namespace level_ads {

void level_start_banners(engine::Engine& engine) {
  AdsManager* ads = AdsManager::Instance(engine);
  if (!ads) return;
  ads->HideBannerTopRight();
  ads->HideBannerTopLeft();
  ads->HideBannerBottomLeftLarge();
  ads->ShowBannerSmart();
}

void interstitial(engine::Engine& engine) {
  if (AdsManager* ads = AdsManager::Instance(engine)) ads->GamePlay();
}

// Goes straight to the mediation service, so it does not need the ads manager to exist.
void load_rewarded(engine::Engine& engine) { sdk::services(engine).mediation.load_rewarded(); }

}  // namespace level_ads
