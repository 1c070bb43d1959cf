// Test buttons for the banner and the interstitial.
#pragma once

#include "engine/behaviour.h"

class DemoScript final : public engine::Behaviour {
 public:
  void ShowInterstitial();
  void ShowBanner();
  void ShowBannerLarge();
  void HideBanner();
  void HideBannerLarge();
};
