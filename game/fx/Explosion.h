// A crash effect on the car, played when its object is switched on: the blast throws a
// fireball, sparks and debris out of the car's pools; the smoke style sends dark puffs up.
// Everything comes back to its pool when it has faded, so a crash allocates nothing.
#pragma once

#include "engine/behaviour.h"

namespace fx {

class ParticlePool;

class Explosion final : public engine::Behaviour {
 public:
  enum class Style { Blast, Smoke };
  Style style = Style::Blast;
  engine::Handle<ParticlePool> fireball;  ///< large glowing spheres
  engine::Handle<ParticlePool> debris;    ///< small lit bits that fall back down
  engine::Handle<ParticlePool> smoke;     ///< grey puffs

  /// Throws the effect out at the object's position now.
  void play();
  void OnEnable() override { play(); }
};

}  // namespace fx
