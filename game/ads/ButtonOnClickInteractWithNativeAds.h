// Makes the button on its object show or hide the native-ad panel: switches the panel and its
// camera (AdsManager's NativeAds and NativeAdsCamera) and asks NativeAds for an ad or to hide it.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui.h"

class ButtonOnClickInteractWithNativeAds final : public engine::Behaviour {
 public:
  enum class InteractionWithNativeAd { SHOW = 0, HIDE = 1 };

  /// Set per button in the scene.
  InteractionWithNativeAd actionWithNativeAd = InteractionWithNativeAd::SHOW;
  /// The button on this object, taken at start.
  engine::Handle<engine::Button> button;

  /// SHOW: panel and camera on, then one ad request. HIDE: both off, then the ad is hidden.
  /// Without a NativeAds the panel is still switched, but nothing is requested or hidden.
  void InteractWithNativeAd();

  void Start() override;
};
