// Cross-promotion buttons without a carousel: each opens the store page of one promoted game.
#pragma once

#include "engine/behaviour.h"

class Ads2 final : public engine::Behaviour {
 public:
  void OpenPromoGame10();
  void OpenPromoGame11();
  void OpenPromoGame13();
  void OpenPromoGame14();
  void OpenPromoGame15();
  void OpenPromoGame16();
};
