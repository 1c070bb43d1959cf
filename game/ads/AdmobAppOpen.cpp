/*
 * Keeps an app-open ad loaded, shows it once the first load succeeds and again on returns from the
 * background. Loads are asked for by raising `thread`, which Update turns into a request; a loaded
 * ad releases the coroutine begun in Start, and closing it or failing to show it raises `thread`
 * again. Awake has to run first, because it sets the `duplicate_` that the other hooks check.
 */
#include "game/ads/AdmobAppOpen.h"

#include <utility>

#include "engine/engine.h"
#include "engine/process_state.h"
#include "engine/single_instance.h"
#include "game/ads/main_thread_call.h"
#include "game/state/settings.h"
#include "sdk/services.h"

// Defined here, beside their registrations, so that every user links this file in.
engine::Handle<AdmobAppOpen> AdmobAppOpen::instance;
// Read and cleared in OnApplicationPause: while true, the next return from the background shows no
// app-open ad.
std::atomic<bool> AdmobAppOpen::isshowingad{false};
std::atomic<bool> AdmobAppOpen::present_for_tests{false};

static engine::ResetOnRelaunch reset_instance{"AdmobAppOpen::instance", AdmobAppOpen::instance};
static engine::ResetOnRelaunch reset_isshowingad{"AdmobAppOpen::isshowingad",
                                                 AdmobAppOpen::isshowingad};
static engine::ResetOnRelaunch reset_present{"AdmobAppOpen::present_for_tests",
                                             AdmobAppOpen::present_for_tests};

// The ids are copied into members so that ShowAdIfAvailable can switch units without touching the
// shared settings.
AdmobAppOpen::AdmobAppOpen()
    : APPOPEN_AD_UNIT_ID(game::settings().app_open_unit_id),
      RETURN_APPOPEN_AD_UNIT_ID(game::settings().app_open_return_unit_id),
      TEST_APPOPEN_AD_UNIT_ID(game::settings().app_open_test_unit_id) {}

void AdmobAppOpen::log(const std::string& line) const { engine().log().info(line); }

// The result is kept because a duplicate's hooks still run until its object is destroyed.
void AdmobAppOpen::Awake() { duplicate_ = !engine::keep_single_instance(*this, instance); }

void AdmobAppOpen::Start() {
  if (duplicate_) return;
  sdk::services(engine()).app_ads.initialize(game::on_main_thread(
      engine(), engine::Handle<AdmobAppOpen>(this), &AdmobAppOpen::HandleInitializationComplete));
  log("Test 1");
  start_coroutine(ShowAddAPPStart());
}

void AdmobAppOpen::HandleInitializationComplete() {
  log("threadistrue");
  thread = true;
  isinit = true;
}

// The only place loads start: flags raised since the last frame ask for one load.
void AdmobAppOpen::Update() {
  if (duplicate_) return;
  // Reading and clearing are one atomic step; done separately, a request raised between the two
  // would be lost.
  if (thread.exchange(false)) LoadAppOpenAd();
}

void AdmobAppOpen::LoadAppOpenAd() {
  log("Test 2");
  // Outside testing, the first load uses the launch unit and loads after the first show use the
  // return unit, since ShowAdIfAvailable overwrites the member.
  const std::string unit = isTesting ? TEST_APPOPEN_AD_UNIT_ID : APPOPEN_AD_UNIT_ID;
  log("LOADING THE AD");
  engine::Handle<AdmobAppOpen> self(this);
  sdk::AppOpenLoadCallbacks callbacks;
  callbacks.loaded = game::on_main_thread(engine(), self, &AdmobAppOpen::HandleAppOpenAdLoaded);
  callbacks.failed =
      game::on_main_thread(engine(), self, &AdmobAppOpen::HandleAppOpenAdFailedToLoad);
  // The SDK's default request: no keywords or extras.
  sdk::services(engine()).app_ads.load_app_open(unit, sdk::ScreenOrientation::LandscapeLeft,
                                                std::move(callbacks));
}

void AdmobAppOpen::HandleAppOpenAdLoaded(std::shared_ptr<sdk::AppOpenAd> ad) {
  log("Test 3");
  log("Test 5");
  appOpenAd = std::move(ad);
  // Releases the wait in ShowAddAPPStart; whether an ad can be shown is judged by the pointer and
  // its age instead.
  isAppOpenAdLoaded = true;
  appOpenAdLoadedTime = engine().clock().now_utc();
}

void AdmobAppOpen::HandleAppOpenAdFailedToLoad(sdk::AppAdError error) {
  // Not retried: only a close or a failed show asks for the next load.
  log("Test 3");
  log("Test 4");
  log("Failed to load the ad. (reason: " + error.message + ")");
}

engine::Task AdmobAppOpen::ShowAddAPPStart() {
  log("Test 8");
  co_await engine::wait_until([this] { return isAppOpenAdLoaded; });
  log("Test 9");
  ShowAdIfAvailable();
}

bool AdmobAppOpen::IsOpenAppAdAvailable() const {
  if (!appOpenAd) return false;
  // Hours as a double, so fractions count: 90 minutes gives 1.5. An age of exactly kExpiryHours is
  // already too old.
  const std::chrono::duration<double, std::ratio<3600>> age =
      engine().clock().now_utc() - appOpenAdLoadedTime;
  return age.count() < kExpiryHours;
}

void AdmobAppOpen::ShowAdIfAvailable() {
  log("ShowADifAvailable");
  if (!IsOpenAppAdAvailable() || isAppOpenAdShown) {
    log("Test 6");
    return;
  }
  log("Test 7");
  engine::Handle<AdmobAppOpen> self(this);
  sdk::FullScreenEvents events;
  events.dismissed =
      game::on_main_thread(engine(), self, &AdmobAppOpen::HandleAdDidDismissFullScreenContent);
  events.failed_to_present =
      game::on_main_thread(engine(), self, &AdmobAppOpen::HandleAdFailedToPresentFullScreenContent);
  events.presented =
      game::on_main_thread(engine(), self, &AdmobAppOpen::HandleAdDidPresentFullScreenContent);
  events.impression =
      game::on_main_thread(engine(), self, &AdmobAppOpen::HandleAdDidRecordImpression);
  events.paid = game::on_main_thread(engine(), self, &AdmobAppOpen::HandlePaidEvent);
  appOpenAd->set_events(std::move(events));
  // Until this first show, OnApplicationPause ignores every pause and return.
  startAppopen = true;
  appOpenAd->show();
  // Affects the next load only; the ad being shown was loaded under the earlier id.
  APPOPEN_AD_UNIT_ID = RETURN_APPOPEN_AD_UNIT_ID;
}

void AdmobAppOpen::OnApplicationPause(bool paused) {
  if (duplicate_ || !startAppopen) return;
  if (paused) {
    log("AdmobAppOpen --> OnApplicationPause: going to the background");
    return;
  }
  log("AdmobAppOpen --> OnApplicationPause: back from the background");
  if (!isshowingad) {
    log("AdmobAppOpen --> no other full-screen ad was shown");
    log("AdmobAppOpen --> showing the app-open ad if one is available");
    ShowAdIfAvailable();
  }
  // A set flag skips one return and is cleared here, so the return after it tries to show an ad
  // again.
  if (isshowingad) {
    log("AdmobAppOpen --> another full-screen ad was shown: no app-open ad on this return");
    isshowingad = false;
  }
}

void AdmobAppOpen::HandleAdDidDismissFullScreenContent() {
  log("Closedappopenad");
  appOpenAd.reset();
  // Reopens the gate in ShowAdIfAvailable for the ad that the next load brings.
  isAppOpenAdShown = false;
  thread = true;
}

void AdmobAppOpen::HandleAdFailedToPresentFullScreenContent(sdk::AppAdError error) {
  log("Failedtopresenttheadreason: " + error.message + ")");
  appOpenAd.reset();
  thread = true;
}

void AdmobAppOpen::HandleAdDidPresentFullScreenContent() {
  log("Displayedappopenad");
  // While this is set, a return from the background ends at the early exit of ShowAdIfAvailable
  // instead of showing the ad twice.
  isAppOpenAdShown = true;
}

void AdmobAppOpen::HandleAdDidRecordImpression() { log("Recorded ad impression"); }

void AdmobAppOpen::HandlePaidEvent(sdk::AdValue value) {
  // The amount is logged raw, in millionths of the currency unit: 1250000 means 1.25.
  log("Received paid event. (currency: " + value.currency_code +
      ", value: " + std::to_string(value.micros));
}
