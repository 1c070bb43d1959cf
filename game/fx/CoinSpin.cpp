#include "game/fx/CoinSpin.h"

#include "engine/engine.h"

namespace fx {

void CoinSpin::Update() {
  // Half the coins turn each frame, by what they are owed since their last turn: the spin looks
  // the same at half the cost.
  const float step = degrees_per_second * engine().time().delta_time();
  owed_[0] += step;
  owed_[1] += step;
  half_ ^= 1u;
  for (std::size_t i = half_; i < discs.size(); i += 2)
    if (engine::GameObject* d = discs[i].get(); d && d->active_in_hierarchy())
      d->transform().rotate_local({0.f, 1.f, 0.f}, owed_[half_]);
  owed_[half_] = 0.f;
}

}  // namespace fx
