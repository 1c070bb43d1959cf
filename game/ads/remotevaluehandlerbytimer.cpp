#include "game/ads/remotevaluehandlerbytimer.h"

#include "engine/engine.h"
#include "game/ads/PelmarAdsManager.h"
#include "sdk/mediation.h"
#include "sdk/remote_config.h"
#include "sdk/services.h"

float remotevaluehandlerbytimer::remote_interval() const {
  return static_cast<float>(sdk::services(engine()).remote_config.get_long(kCountdownKey));
}

bool remotevaluehandlerbytimer::interval_known() const {
  return sdk::services(engine()).remote_config.raw_value(kCountdownKey).has_value();
}

void remotevaluehandlerbytimer::Start() {
  // At the first start of a process the defaults arrive a frame or two after this timer
  // starts; until the key has a value at all the timer waits, rather than counting a 0 that
  // nobody set (which would show an interstitial right after the first screen).
  waiting_for_interval_ = !interval_known();
  timeRemaining = remote_interval();
}

// Runs every frame: handle lookups only, nothing allocated.
bool remotevaluehandlerbytimer::watched_object_active() const {
  for (const engine::Handle<engine::GameObject>& h : objectsToCkeck)
    if (const engine::GameObject* o = h.get(); o && o->active_in_hierarchy()) return true;
  return false;
}

void remotevaluehandlerbytimer::Update() {
  if (waiting_for_interval_) {
    if (!interval_known()) return;
    waiting_for_interval_ = false;
    timeRemaining = remote_interval();
  }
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
