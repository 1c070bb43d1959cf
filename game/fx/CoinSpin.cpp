#include "game/fx/CoinSpin.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/engine.h"

namespace fx {

void CoinSpin::Update() {
  // Half the coins turn each frame, by what they are owed since their last turn: the spin looks
  // the same at half the cost.
  const float step = degrees_per_second * engine().time().delta_time();
  owed_[0] += step;
  owed_[1] += step;
  half_ ^= 1u;
  // Every disc of this half turns by the same angle about its own vertical: one turn for all.
  const glm::quat turn =
      glm::angleAxis(owed_[half_] * (3.14159265358979323846f / 180.f), glm::vec3(0.f, 1.f, 0.f));
  for (std::size_t i = half_; i < discs.size(); i += 2)
    if (engine::GameObject* d = discs[i].get(); d && d->active_in_hierarchy())
      d->transform().set_local_rotation(d->transform().local_rotation() * turn);
  owed_[half_] = 0.f;
}

}  // namespace fx
