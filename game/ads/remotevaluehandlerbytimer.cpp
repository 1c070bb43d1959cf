#include "game/ads/remotevaluehandlerbytimer.h"

#include "engine/engine.h"
#include "game/ads/PelmarAdsManager.h"
#include "sdk/mediation.h"
#include "sdk/remote_config.h"
#include "sdk/services.h"

float remotevaluehandlerbytimer::remote_interval() const {
  return static_cast<float>(sdk::services(engine()).remote_config.get_long(kCountdownKey));
}

void remotevaluehandlerbytimer::Start() { timeRemaining = remote_interval(); }

// Runs every frame: handle lookups only, nothing allocated.
bool remotevaluehandlerbytimer::watched_object_active() const {
  for (const engine::Handle<engine::GameObject>& h : objectsToCkeck)
    if (const engine::GameObject* o = h.get(); o && o->active_in_hierarchy()) return true;
  return false;
}

void remotevaluehandlerbytimer::Update() {
  if (watched_object_active()) return;
  if (timeRemaining > 0.f) {
    timeRemaining -= engine().time().delta_time();  // game time: 0 while paused
  } else if (interCalled) {
    interCalled = false;
    engine().log().info(kCountdownKey);
    if (sdk::services(engine()).mediation.is_interstitial_ready()) {
      if (engine::GameObject* overlay = AdLoading.get()) overlay->set_active(true);
      start_coroutine(ShowInterstitialAfterDelay(2.f));
    }
    // The next countdown runs during the delay.
    timeRemaining = remote_interval();
    interCalled = true;
  }
}

engine::Task remotevaluehandlerbytimer::ShowInterstitialAfterDelay(float delay) {
  co_await engine::wait_for_seconds(delay);
  if (engine::GameObject* overlay = AdLoading.get()) overlay->set_active(false);
  if (PelmarAdsManager* facade = PelmarAdsManager::instance.get()) facade->showInterstitialAd();
}
