/*
 * Routes banner and interstitial requests to PelmarAdsManager and keeps no ad state itself, only
 * which copy is the live one. The corner and size methods end in showbannerPelmar or
 * hidebannerPelmar, which look up PelmarAdsManager::instance on each call and do nothing while it
 * is empty. Awake must settle which copy stays before Start asks for the banner.
 */
#include "game/ads/AdsManager.h"

#include "engine/engine.h"
#include "engine/process_state.h"
#include "engine/single_instance.h"
#include "game/ads/PelmarAdsManager.h"

engine::Handle<AdsManager> AdsManager::_instance;
static engine::ResetOnRelaunch reset_instance{"AdsManager::_instance", AdsManager::_instance};

AdsManager* AdsManager::Instance(engine::Engine& engine) {
  if (AdsManager* a = _instance.get()) return a;
  // Reached while the handle is empty, such as when a caller comes before any copy's Awake;
  // filling it here spares later calls the search.
  AdsManager* found = engine.find_object_of_type<AdsManager>();
  if (found) {
    _instance = found;
    engine.dont_destroy_on_load(found->game_object());
  }
  return found;
}

AdsManager* AdsManager::Instance() {
  // Checked here first so that current_engine is needed only when a search must be made.
  if (AdsManager* a = _instance.get()) return a;
  return Instance(engine::current_engine());
}

void AdsManager::Awake() { duplicate_ = !engine::keep_single_instance(*this, _instance); }

void AdsManager::Start() {
  if (duplicate_) return;
  // Both calls reach the same banner: each displays it if it has loaded and otherwise requests a
  // load.
  ShowBannerTopLeft();
  ShowBannerTopRight();
}

void AdsManager::showbannerPelmar() {
  if (PelmarAdsManager* p = PelmarAdsManager::instance.get()) p->showBannerAd();
}

void AdsManager::hidebannerPelmar() {
  if (PelmarAdsManager* p = PelmarAdsManager::instance.get()) p->hideBannerAd();
}

void AdsManager::ShowInterstitial() {
  if (PelmarAdsManager* p = PelmarAdsManager::instance.get()) p->showInterstitialAd();
}

// The corner and size in a name select nothing: there is one banner, at the top.
void AdsManager::ShowBannerTopLeft() { showbannerPelmar(); }
void AdsManager::ShowBannerTopRight() { showbannerPelmar(); }
void AdsManager::ShowBannerBottomLeft() { showbannerPelmar(); }
void AdsManager::ShowBannerBottomRight() { showbannerPelmar(); }
void AdsManager::ShowBannerTopLeftLarge() { showbannerPelmar(); }
void AdsManager::ShowBannerTopRightLarge() { showbannerPelmar(); }
void AdsManager::ShowBannerBottomLeftLarge() { showbannerPelmar(); }
void AdsManager::ShowBannerBottomRightLarge() { showbannerPelmar(); }
void AdsManager::ShowBannerSmart() { showbannerPelmar(); }
void AdsManager::HideBannerTopLeft() { hidebannerPelmar(); }
void AdsManager::HideBannerTopRight() { hidebannerPelmar(); }
void AdsManager::HideBannerBottomLeft() { hidebannerPelmar(); }
void AdsManager::HideBannerBottomRight() { hidebannerPelmar(); }
void AdsManager::HideBannerTopLeftLarge() { hidebannerPelmar(); }
void AdsManager::HideBannerTopRightLarge() { hidebannerPelmar(); }
void AdsManager::HideBannerBottomLeftLarge() { hidebannerPelmar(); }
void AdsManager::HideBannerBottomRightLarge() { hidebannerPelmar(); }
void AdsManager::HideBannerSmart() { hidebannerPelmar(); }

void AdsManager::GamePlay() { ShowInterstitial(); }
void AdsManager::Exit() { ShowInterstitial(); }
// Nothing to request here: PelmarAdsManager loads an interstitial in its Start and again after one
// closes.
void AdsManager::RequestInterstitial() {}
void AdsManager::DestroyInterstitial() {}
