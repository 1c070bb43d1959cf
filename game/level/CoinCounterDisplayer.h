// Shows the stored coin balance when it starts and whenever asked (after a reward credit).
#pragma once

#include "engine/behaviour.h"

namespace engine {
class Text;
}  // namespace engine

class CoinCounterDisplayer final : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> text;
  void DisplayCoinCount();
  void Start() override { DisplayCoinCount(); }
};
