// The menu's ad and remote-configuration calls; each is skipped when its service is missing.
#include "game/menu/menu_ads.h"

#include "game/ads/AdsManager.h"
#include "game/ads/PelmarAdsManager.h"
#include "sdk/remote_config.h"
#include "sdk/services.h"

namespace menu_ads {

namespace {

// Looks the facade up anew on each call and keeps no pointer, so one that appears or goes between
// two calls is handled. The callable runs only when an instance was found; otherwise the request
// is dropped without a log entry.
template <class Call>
void on_corner_facade(engine::Engine& engine, Call call) {
  if (AdsManager* ads = AdsManager::Instance(engine)) call(*ads);
}

}  // namespace

void show_banner_bottom_left_large(engine::Engine& engine) {
  on_corner_facade(engine, [](AdsManager& a) { a.ShowBannerBottomLeftLarge(); });
}
void hide_banner_bottom_left_large(engine::Engine& engine) {
  on_corner_facade(engine, [](AdsManager& a) { a.HideBannerBottomLeftLarge(); });
}
void hide_banner_smart(engine::Engine& engine) {
  on_corner_facade(engine, [](AdsManager& a) { a.HideBannerSmart(); });
}
void show_banner_top_left(engine::Engine& engine) {
  on_corner_facade(engine, [](AdsManager& a) { a.ShowBannerTopLeft(); });
}
void show_banner_top_right(engine::Engine& engine) {
  on_corner_facade(engine, [](AdsManager& a) { a.ShowBannerTopRight(); });
}
void show_interstitial(engine::Engine& engine) {
  on_corner_facade(engine, [](AdsManager& a) { a.ShowInterstitial(); });
}

// True means only that the request was handed to the facade, not that an ad appeared. The engine
// argument is unused because this facade is reached through its own static handle.
bool show_pelmar_interstitial(engine::Engine&) {
  PelmarAdsManager* facade = PelmarAdsManager::instance.get();
  if (!facade) return false;
  facade->showInterstitialAd();
  return true;
}

bool play_interstitial_enabled(engine::Engine& engine) {
  // Asked afresh on every call; nothing is cached here.
  return sdk::services(engine).remote_config.get_bool("TLX572_play_interstitial");
}

}  // namespace menu_ads
