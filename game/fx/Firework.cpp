/*
 * Takes a place by the first active car each time it is enabled, then runs a clock that decides
 * when to throw sparks and confetti. OnEnable sets the clock and position, Update counts time and
 * calls burst(), and burst() makes two requests to the shared pool. The car is not followed
 * afterwards.
 */
#include "game/fx/Firework.h"

#include <cmath>

#include "engine/engine.h"
#include "game/fx/ParticlePool.h"

namespace fx {

void Firework::OnEnable() {
  clock_ = -delay;
  waiting_ = true;
  for (const auto& h : cars) {
    const engine::GameObject* car = h.get();
    if (!car || !car->active_in_hierarchy()) continue;
    // Only the heading counts: a car tipped by the last jump still celebrates upright.
    const glm::vec3 f = car->transform().rotation() * glm::vec3(0.f, 0.f, 1.f);
    const glm::vec2 flat = glm::length(glm::vec2(f.x, f.z)) > 1e-3f
                               ? glm::normalize(glm::vec2(f.x, f.z))
                               : glm::vec2(0.f, 1.f);
    // Heading +z, flat (0, 1), gives right (1, 0, 0).
    const glm::vec3 ahead{flat.x, 0.f, flat.y}, right{flat.y, 0.f, -flat.x};
    transform().set_position(car->transform().position() + right * offset.x +
                             glm::vec3(0.f, offset.y, 0.f) + ahead * offset.z);
    break;
  }
}

void Firework::Update() {
  clock_ += engine().time().delta_time();
  if (clock_ < 0.f) return;
  if (waiting_ || clock_ >= interval) {
    // Subtracting keeps the overshoot, so the rhythm doesn't slip: with interval 0.9, a clock of
    // 0.92 restarts at 0.02.
    if (!waiting_) clock_ -= interval;
    waiting_ = false;
    burst();
  }
}

void Firework::burst() {
  ParticlePool* p = pool.get();
  if (!p) return;
  ++bursts_;
  const glm::vec3 at = transform().position();
  Burst b;
  b.origin = at;
  b.speed_jitter = 7.f;
  b.life = 1.3f;
  b.life_jitter = 0.4f;
  b.size_start = 0.5f;
  b.size_end = 0.12f;
  b.color_start = color;
  b.color_end = {color.r, color.g * 0.6f, color.b * 0.5f, 0.f};
  b.gravity = 2.5f;
  b.drag = 1.2f;
  p->emit(b, sparks);
  // Confetti: flat bits in the burst's colour and white, tumbling down slowly.
  b.speed_jitter = 3.f;
  b.velocity = {0.f, 1.5f, 0.f};
  b.life = 2.4f;
  b.size_start = 0.22f;
  b.size_end = 0.18f;
  // Odd bursts, the first included, get white confetti; OnEnable doesn't reset the count.
  b.color_start = (bursts_ % 2) ? glm::vec4(1.f) : color;
  b.color_end = {b.color_start.r, b.color_start.g, b.color_start.b, 0.2f};
  b.gravity = 1.2f;
  b.drag = 0.8f;
  b.spin = 400.f;
  // Integer division: 22 sparks give 7 bits. The origin and life_jitter carry over from the
  // sparks.
  p->emit(b, sparks / 3);
}

}  // namespace fx
