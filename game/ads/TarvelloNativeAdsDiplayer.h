// The native-ad panel: fills its widgets with the parts of the current ad, registers the object
// of each part with the SDK (resizing its box collider when the SDK accepts it) and plays the
// panel's show and hide states. The scene binds DisplayAd and HideNativeAd to the events of
// NativeAds; nothing else calls them.
#pragma once

#include <memory>
#include <string>

#include "engine/animation.h"
#include "engine/behaviour.h"
#include "engine/ui.h"
#include "game/ads/Animate.h"
#include "sdk/app_ads.h"

class TarvelloNativeAdsDiplayer final : public engine::Behaviour {
 public:
  /// The objects of Title, AdIcon, Advertiser and CTAButton each carry an engine::BoxCollider.
  engine::Handle<engine::RawImage> AdIcon;
  engine::Handle<engine::Text> Title;
  engine::Handle<engine::Text> Advertiser;
  engine::Handle<engine::Button> CTAButton;
  engine::Handle<engine::Text> CTAButtonText;
  /// Knows the states "NativeAd_Showing" and "NativeAd_Hide".
  engine::Handle<engine::Animator> animator;
  /// Plays the close button's fade-in.
  engine::Handle<Animate> CloseButtonPanel;
  std::string closeButtonFadeInAnimationName;

  /// Shows the current ad of the first active NativeAds; nothing when there is none or it has
  /// no ad yet. A part the SDK refuses keeps its collider; the others are still registered.
  void DisplayAd();
  /// Plays "NativeAd_Hide".
  void HideNativeAd();

 private:
  /// The icon as a texture, converted once per ad.
  std::shared_ptr<const engine::PixelImage> icon_of(const std::shared_ptr<sdk::NativeAd>& ad);

  std::weak_ptr<const sdk::NativeAd> icon_ad_;
  std::shared_ptr<const engine::PixelImage> icon_;
};
