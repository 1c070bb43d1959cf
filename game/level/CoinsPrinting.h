// Shows the stored coin balance, refreshed every frame.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui.h"

class CoinsPrinting final : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> coins;
  void Update() override;
};
