// Requests native ads from the second ad SDK and keeps the latest one. Requests come from its
// own start-up (once the SDK has initialised), the native-ad show buttons and the level result
// panels. Every request is a loader of its own; the last load to succeed wins currentAd.
//
// The SDK may answer on a thread of its own: its answers are posted to the engine's main-thread
// queue and reach this component at the start of the next frame (if it still exists).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "sdk/app_ads.h"

namespace engine {
class Engine;
}

class NativeAds final : public engine::Behaviour {
 public:
  /// Ad-unit id of native ads (the build's setting unless the scene sets another).
  std::string idNative;
  /// Raised each time an ad has loaded (the panel's DisplayAd fits).
  std::vector<std::function<void()>> onAdLoadedDisplay;
  /// Raised when the ad is to be hidden (the panel's HideNativeAd fits).
  std::vector<std::function<void()>> onHideRequested;
  /// Raised by forceAlpha.
  std::vector<std::function<void()>> forceSolidAlpha;
  /// The ad loaded last; kept after it has been destroyed, until a new load replaces it.
  std::shared_ptr<sdk::NativeAd> currentAd;

  NativeAds();

  /// The first NativeAds in the loaded scenes that is enabled on an active object, or nullptr.
  static NativeAds* FirstActive(engine::Engine& engine);

  /// Starts one asynchronous load.
  void RequestNativeAd();
  /// Raises onHideRequested, then asks the SDK to destroy currentAd, if any.
  void HideNativeAds();
  /// Raises forceSolidAlpha.
  void forceAlpha();
  const std::shared_ptr<sdk::NativeAd>& GetCurrentAd() const { return currentAd; }
  /// The start-up wait: until the app-open component reports the SDK initialised, then one
  /// request.
  engine::Task IsAdInit();

  // Loader callbacks, reached on the main thread.
  void HandleOnUnifiedNativeAdLoaded(std::shared_ptr<sdk::NativeAd> ad);
  void AdLoader_OnAdFailedToLoad(sdk::AppAdError error);

  void Start() override;

 private:
  void raise(std::vector<std::function<void()>> NativeAds::*event);
};
