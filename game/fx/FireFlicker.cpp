#include "game/fx/FireFlicker.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/render.h"

namespace fx {

void FireFlicker::Start() {
  flame_base_.clear();
  flame_base_.reserve(flames.size());
  for (const auto& h : flames) {
    Base b;
    if (const engine::GameObject* f = h.get()) {
      b.position = f->transform().local_position();
      b.scale = f->transform().local_scale();
    }
    flame_base_.push_back(b);
  }
  puff_renderers_.clear();
  puff_renderers_.reserve(puffs.size());
  for (const auto& h : puffs) {
    engine::GameObject* p = h.get();
    puff_renderers_.emplace_back(p ? p->get_component<engine::MeshRenderer>() : nullptr);
  }
}

void FireFlicker::Update() {
  clock_ += engine().time().delta_time();
  const float t = clock_;
  for (std::size_t i = 0; i < flames.size() && i < flame_base_.size(); ++i) {
    engine::GameObject* f = flames[i].get();
    if (!f) continue;
    const float k = static_cast<float>(i) * 1.7f;
    // Two unrelated frequencies per flame, so the fire never visibly repeats.
    const float stretch =
        1.f + 0.22f * std::sin(t * 9.f + k) + 0.12f * std::sin(t * 23.f + k * 2.f);
    const float sway = 0.12f * std::sin(t * 5.f + k * 1.3f);
    const Base& b = flame_base_[i];
    const float thin = 1.f - 0.5f * (stretch - 1.f);  // a taller flame is a thinner one
    f->transform().set_local_scale({b.scale.x * thin, b.scale.y * stretch, b.scale.z * thin});
    f->transform().set_local_position(b.position + glm::vec3(sway, 0.f, sway * 0.6f));
  }
  const float n = static_cast<float>(puffs.size());
  for (std::size_t i = 0; i < puffs.size(); ++i) {
    engine::GameObject* p = puffs[i].get();
    if (!p) continue;
    const float phase = std::fmod(t / smoke_period + static_cast<float>(i) / n, 1.f);
    const float drift = 0.4f * std::sin(static_cast<float>(i) * 2.1f + t);
    p->transform().set_local_position(
        {drift, flame_height * 0.7f + phase * smoke_height, drift * 0.5f});
    p->transform().set_local_scale(glm::vec3(0.6f + phase * 1.8f));
    if (engine::MeshRenderer* r = i < puff_renderers_.size() ? puff_renderers_[i].get() : nullptr) {
      const float a = 0.45f * std::sin(phase * 3.14159265f);
      r->material().set_color({0.25f, 0.25f, 0.27f, a});
    }
  }
}

}  // namespace fx
