/*
 * Advances one shared angle per frame and applies it to discs about to be drawn.
 */
#include "game/fx/CoinSpin.h"

#include <cmath>

#include "engine/engine.h"

namespace fx {

void CoinSpin::Update() {
  angle_ = std::fmod(angle_ + degrees_per_second * engine().time().delta_time(), 360.f);
  turn_ = glm::angleAxis(angle_ * (3.14159265358979323846f / 180.f), glm::vec3(0.f, 1.f, 0.f));
}

void CoinSpinPart::OnWillRenderObject() {
  const CoinSpin* g = group.get();
  engine::GameObject* s = spin.get();
  if (!g || !s) return;
  // The turn applies first, about the part's own y axis, then rest.
  s->transform().set_local_rotation(rest * g->turn());
}

}  // namespace fx
