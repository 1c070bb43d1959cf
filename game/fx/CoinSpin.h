// Spins every coin disc of one coin group about the vertical: one component for the whole
// group, so a level's coins cost one update between them, not one each.
#pragma once

#include <vector>

#include "engine/behaviour.h"

namespace fx {

class CoinSpin final : public engine::Behaviour {
 public:
  float degrees_per_second = 180.f;
  /// The spinning parts ("Spin" under each coin), added by make_coin.
  std::vector<engine::Handle<engine::GameObject>> discs;

  void Update() override;

 private:
  float owed_[2] = {0.f, 0.f};  ///< degrees each half of the discs has still to turn
  unsigned half_ = 0;           ///< the half turned this frame
};

}  // namespace fx
