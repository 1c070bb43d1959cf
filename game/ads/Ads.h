// Cross-promotion buttons with a carousel of three promotion icons, one shown at a time.
#pragma once

#include "engine/behaviour.h"

class Ads final : public engine::Behaviour {
 public:
  /// The carousel's icons, one per promoted game.
  engine::Handle<engine::GameObject> promoIcon1, promoIcon2, promoIcon3;

  void OpenPromoGame10();
  void OpenPromoGame11();
  void OpenPromoGame12();
  void OpenPromoGame13();

  /// Shows icon 1, 2, 3 for 1.5 s of game time each, round and round, until the object is
  /// deactivated.
  engine::Task Carousel();
  void Start() override;
};
