// Shows the stored coin balance, refreshed every frame.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class Text;
}  // namespace engine

class CoinsPrinting final : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> coins;
  void Update() override;
};
