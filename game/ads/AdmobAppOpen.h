// The app-open ad of the second ad SDK. Initialises that SDK, keeps at most one loaded ad,
// shows it once at start-up as soon as the first one has loaded and then on each return from
// the background, except the first return after another full-screen ad (isshowingad). Lives
// for the whole process; a later copy removes itself and does nothing.
//
// The SDK may call back on a thread of its own: every callback is posted to the engine's
// main-thread queue and runs at the start of the next frame, so the fields and the log are
// only touched on the main thread. Loads start only from Update, through `thread`.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "engine/behaviour.h"
#include "sdk/app_ads.h"

class AdmobAppOpen final : public engine::Behaviour {
 public:
  /// The one live component; empty until the first copy wakes.
  static engine::Handle<AdmobAppOpen> instance;
  /// Suppresses the next return-from-background ad; raised by the mediation facade when its
  /// interstitial or rewarded video is about to take the screen.
  static std::atomic<bool> isshowingad;
  /// Whether the component is in the game (main thread). Until it is, nothing reads the flag.
  static bool exists() { return present_for_tests.load() || static_cast<bool>(instance); }
  /// Lets facade tests stand in for the component; false in the game.
  static std::atomic<bool> present_for_tests;

  /// Unit of the next load: the start-up unit, then the return unit after every show.
  std::string APPOPEN_AD_UNIT_ID;
  /// What APPOPEN_AD_UNIT_ID becomes after a show.
  std::string RETURN_APPOPEN_AD_UNIT_ID;
  /// The SDK's published test unit; every load uses it while isTesting.
  std::string TEST_APPOPEN_AD_UNIT_ID;
  bool isTesting = false;

  /// The loaded ad waiting to be shown (or on screen); the SDK owns it.
  std::shared_ptr<sdk::AppOpenAd> appOpenAd;
  /// Set by the first successful load, never cleared: releases the start-up show.
  bool isAppOpenAdLoaded = false;
  /// From the ad's opened event to its closed event.
  std::atomic<bool> isAppOpenAdShown{false};
  /// When appOpenAd finished loading (device wall clock, UTC).
  std::chrono::system_clock::time_point appOpenAdLoadedTime{};
  /// Set by the first show; until then a return from the background shows nothing.
  bool startAppopen = false;
  /// Request to start a load in the next Update.
  std::atomic<bool> thread{false};
  /// The SDK reported that its initialisation finished (native ads wait for it).
  std::atomic<bool> isinit{false};

  /// An ad counts as expired once it is this old.
  static constexpr double kExpiryHours = 4.0;

  /// Unit ids from the build's settings (the scene may override them).
  AdmobAppOpen();

  /// Starts one load with the current unit (the test unit while isTesting).
  void LoadAppOpenAd();
  /// Shows appOpenAd if it is available and no app-open ad is on screen; otherwise only logs.
  void ShowAdIfAvailable();
  /// A loaded ad younger than kExpiryHours.
  bool IsOpenAppAdAvailable() const;
  /// The start-up show: waits until the first ad has loaded, then shows it.
  engine::Task ShowAddAPPStart();

  // SDK callbacks, reached on the main thread.
  void HandleInitializationComplete();
  void HandleAppOpenAdLoaded(std::shared_ptr<sdk::AppOpenAd> ad);
  void HandleAppOpenAdFailedToLoad(sdk::AppAdError error);
  void HandleAdDidDismissFullScreenContent();
  void HandleAdFailedToPresentFullScreenContent(sdk::AppAdError error);
  void HandleAdDidPresentFullScreenContent();
  void HandleAdDidRecordImpression();
  void HandlePaidEvent(sdk::AdValue value);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  void log(const std::string& line) const;

  bool duplicate_ = false;  ///< a later copy on its way out: does nothing
};
