#include "game/ads/NativeAds.h"

#include <utility>

#include "engine/engine.h"
#include "game/ads/AdmobAppOpen.h"
#include "game/ads/main_thread_call.h"
#include "game/state/settings.h"
#include "sdk/services.h"

NativeAds::NativeAds() : idNative(game::settings().native_unit_id) {}

NativeAds* NativeAds::FirstActive(engine::Engine& engine) {
  std::vector<NativeAds*> found;
  engine.find_objects_of_type<NativeAds>(found);
  for (NativeAds* n : found)
    if (n->is_active_and_enabled()) return n;
  return nullptr;
}

void NativeAds::Start() { start_coroutine(IsAdInit()); }

namespace {
bool app_ads_initialised() {
  const AdmobAppOpen* app_open = AdmobAppOpen::instance.get();
  return app_open && app_open->isinit;
}
}  // namespace

engine::Task NativeAds::IsAdInit() {
  co_await engine::wait_until(app_ads_initialised);
  RequestNativeAd();
}

void NativeAds::RequestNativeAd() {
  engine::Handle<NativeAds> self(this);
  sdk::NativeLoadCallbacks callbacks;
  callbacks.loaded =
      game::on_main_thread(engine(), self, &NativeAds::HandleOnUnifiedNativeAdLoaded);
  callbacks.failed = game::on_main_thread(engine(), self, &NativeAds::AdLoader_OnAdFailedToLoad);
  // A new loader with the SDK's default request; loads in flight go on.
  sdk::services(engine()).app_ads.load_native(idNative, std::move(callbacks));
  engine().log().info("Requesting Native Ad");
}

void NativeAds::HandleOnUnifiedNativeAdLoaded(std::shared_ptr<sdk::NativeAd> ad) {
  // The previous ad is replaced, not destroyed.
  currentAd = std::move(ad);
  raise(&NativeAds::onAdLoadedDisplay);
  engine().log().info("Trying to display Native Ad");
}

void NativeAds::AdLoader_OnAdFailedToLoad(sdk::AppAdError error) {
  engine().log().error("Native Ad Failed to load. Reason: " + error.to_string());
}

void NativeAds::HideNativeAds() {
  raise(&NativeAds::onHideRequested);
  if (currentAd) currentAd->destroy();
}

void NativeAds::forceAlpha() { raise(&NativeAds::forceSolidAlpha); }

// Listeners may edit the list or destroy this component: each runs from a copy, and the walk
// stops once the component is gone.
void NativeAds::raise(std::vector<std::function<void()>> NativeAds::*event) {
  engine::Handle<NativeAds> self(this);
  for (std::size_t i = 0; self && i < (this->*event).size(); ++i) {
    std::function<void()> f = (this->*event)[i];
    if (f) f();
  }
}
