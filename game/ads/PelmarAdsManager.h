// The mediation facade: owns the ad SDK (start-up, first loads, pause forwarding) and logs
// every banner, interstitial and rewarded-video event. Lives for the whole process.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/behaviour.h"
#include "sdk/mediation.h"

class PelmarAdsManager final : public engine::Behaviour {
 public:
  /// The SDK app key for this game (set from content/settings.json by the scene).
  std::string AdsKey;
  /// Copy of AdsKey taken by every created component; what init is given.
  static std::string appKey;
  /// The single live facade; reads empty before the first one and after it is destroyed.
  static engine::Handle<PelmarAdsManager> instance;

  bool _isBannerAvailable = false;

  void showBannerAd();
  void hideBannerAd();
  void destroyBannerAd();
  void showInterstitialAd();
  void showRewardedVideoAd();

  // SDK event handlers.
  void BannerAdLoadedEvent();
  void BannerAdLoadFailedEvent(std::optional<sdk::AdError> error);
  void BannerAdClickedEvent();
  void BannerAdScreenPresentedEvent();
  void BannerAdScreenDismissedEvent();
  void BannerAdLeftApplicationEvent();
  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(std::optional<sdk::AdError> error);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(std::optional<sdk::AdError> error);
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(std::optional<sdk::Placement> placement);
  void RewardedVideoAdShowFailedEvent(std::optional<sdk::AdError> error);

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;

 private:
  sdk::MediationSdk& mediation() const;
  void log(const std::string& line) const;
  void subscribe(sdk::MediationSdk& sdk);

  bool duplicate_ = false;  ///< a later copy on its way out: does nothing
  std::shared_ptr<sdk::MediationEvents> events_;
};
