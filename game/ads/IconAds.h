// Cross-promotion buttons of the menu: each opens the store page of one promoted game.
#pragma once

#include "engine/behaviour.h"

class IconAds final : public engine::Behaviour {
 public:
  void OpenPromoGame1();
  void OpenPromoGame2();
  void OpenPromoGame3();
  void OpenPromoGame4();
  void OpenPromoGame5();
  void OpenPromoGame6();
  void OpenPromoGame7();
  void OpenPromoGame8();
  void OpenPromoGame9();

  /// Puts game time back to normal speed (the promotion screen may follow a paused one).
  void Start() override;
};
