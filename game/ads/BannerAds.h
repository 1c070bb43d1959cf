// Banner hook for a panel: the banner is hidden while the panel is up and back when it goes.
#pragma once

#include "engine/behaviour.h"

class BannerAds final : public engine::Behaviour {
 public:
  /// Shows (so a banner is loaded or displayed), then hides it: hidden while enabled.
  void OnEnable() override;
  /// Hides, then shows the smart banner again: displayed, or a load requested.
  void OnDisable() override;
};
