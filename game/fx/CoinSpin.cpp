#include "game/fx/CoinSpin.h"

#include "engine/engine.h"

namespace fx {

void CoinSpin::Update() {
  const float step = degrees_per_second * engine().time().delta_time();
  for (const auto& h : discs)
    if (engine::GameObject* d = h.get(); d && d->active_in_hierarchy())
      d->transform().rotate_local({0.f, 1.f, 0.f}, step);
}

}  // namespace fx
