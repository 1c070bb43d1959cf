/*
 * Emits one-shot particle bursts at the object's position: the smoke style asks for ten smoke
 * particles and stops there, while any other style asks for a fireball, then debris with sparks. A
 * pool that is unset or gone drops just its own bursts.
 */
#include "game/fx/Explosion.h"

#include "game/fx/ParticlePool.h"

namespace fx {

void Explosion::play() {
  const glm::vec3 at = transform().position();
  if (style == Style::Smoke) {
    if (ParticlePool* s = smoke.get()) {
      Burst b;
      b.origin = at;
      b.origin_jitter = 0.8f;
      b.velocity = {0.f, 2.2f, 0.f};
      b.speed_jitter = 0.8f;
      b.life = 2.2f;
      b.life_jitter = 0.6f;
      b.size_start = 0.7f;
      b.size_end = 2.6f;
      b.color_start = {0.22f, 0.22f, 0.24f, 0.55f};
      b.color_end = {0.45f, 0.45f, 0.47f, 0.f};
      b.drag = 0.4f;
      s->emit(b, 10);
    }
    return;
  }
  // The fireball stays small enough to leave the car and the road around it in view.
  if (ParticlePool* f = fireball.get()) {
    Burst b;
    b.origin = at;
    b.origin_jitter = 0.5f;
    b.velocity = {0.f, 1.5f, 0.f};
    b.speed_jitter = 1.2f;
    b.life = 0.7f;
    b.life_jitter = 0.3f;
    b.size_start = 0.6f;
    b.size_end = 3.2f;
    b.color_start = {1.f, 0.78f, 0.28f, 0.95f};
    b.color_end = {0.9f, 0.15f, 0.02f, 0.f};
    b.drag = 1.5f;
    f->emit(b, 6);
  }
  if (ParticlePool* d = debris.get()) {
    Burst b;
    b.origin = at;
    b.origin_jitter = 0.4f;
    b.velocity = {0.f, 4.f, 0.f};
    b.speed_jitter = 9.f;
    b.life = 1.2f;
    b.life_jitter = 0.6f;
    b.size_start = 0.28f;
    b.size_end = 0.12f;
    b.color_start = {0.15f, 0.14f, 0.13f, 1.f};
    b.color_end = {0.1f, 0.1f, 0.1f, 1.f};
    b.gravity = 9.8f;
    b.spin = 540.f;
    d->emit(b, 18);
    // Hot sparks among the debris.
    b.size_start = 0.16f;
    // The same burst is reused after the debris, so the sparks keep its origin, velocity, gravity
    // of 9.8, spin of 540 and life jitter of 0.6. A value changed above changes both bursts unless
    // it is set again here.
    b.size_end = 0.04f;
    b.color_start = {1.f, 0.75f, 0.2f, 1.f};
    b.color_end = {1.f, 0.3f, 0.05f, 1.f};
    b.speed_jitter = 12.f;
    b.life = 0.8f;
    d->emit(b, 10);
  }
}

}  // namespace fx
