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
    // The flame's fixed phases, kept as sine and cosine: each frame's waves are then the three
    // shared waves shifted by them (sin(a + k) = sin a cos k + cos a sin k).
    const float k = static_cast<float>(flame_base_.size()) * 1.7f;
    b.phase[0] = {std::sin(k), std::cos(k)};
    b.phase[1] = {std::sin(k * 2.f), std::cos(k * 2.f)};
    b.phase[2] = {std::sin(k * 1.3f), std::cos(k * 1.3f)};
    flame_base_.push_back(b);
  }
  puff_phase_.clear();
  puff_phase_.reserve(puffs.size());
  for (std::size_t i = 0; i < puffs.size(); ++i) {
    const float k = static_cast<float>(i) * 2.1f;
    puff_phase_.push_back({std::sin(k), std::cos(k)});
  }
  puff_renderers_.clear();
  puff_renderers_.reserve(puffs.size());
  for (const auto& h : puffs) {
    engine::GameObject* p = h.get();
    puff_renderers_.emplace_back(p ? p->get_component<engine::MeshRenderer>() : nullptr);
  }
  puff_materials_.assign(puffs.size(), nullptr);
  puff_colors_.assign(puffs.size(), nullptr);
}

void FireFlicker::Update() {
  clock_ += engine().time().delta_time();
  posed_ = false;
}

void FirePart::OnWillRenderObject() {
  if (FireFlicker* f = fire.get(); f && f->is_active_and_enabled()) f->animate();
}

void FireFlicker::animate() {
  if (posed_) return;
  posed_ = true;
  const float t = clock_;
  // The waves every flame follows, each flame a fixed phase along them.
  const glm::vec2 w9{std::sin(t * 9.f), std::cos(t * 9.f)};
  const glm::vec2 w23{std::sin(t * 23.f), std::cos(t * 23.f)};
  const glm::vec2 w5{std::sin(t * 5.f), std::cos(t * 5.f)};
  const auto shifted = [](glm::vec2 wave, glm::vec2 phase) {
    return wave.x * phase.y + wave.y * phase.x;
  };
  for (std::size_t i = 0; i < flames.size() && i < flame_base_.size(); ++i) {
    engine::GameObject* f = flames[i].get();
    if (!f) continue;
    const Base& b = flame_base_[i];
    // Two unrelated frequencies per flame, so the fire never visibly repeats.
    const float stretch = 1.f + 0.22f * shifted(w9, b.phase[0]) + 0.12f * shifted(w23, b.phase[1]);
    const float sway = 0.12f * shifted(w5, b.phase[2]);
    const float thin = 1.f - 0.5f * (stretch - 1.f);  // a taller flame is a thinner one
    f->transform().set_local_scale({b.scale.x * thin, b.scale.y * stretch, b.scale.z * thin});
    f->transform().set_local_position(b.position + glm::vec3(sway, 0.f, sway * 0.6f));
  }
  const float n = static_cast<float>(puffs.size());
  const glm::vec2 w1{std::sin(t), std::cos(t)};
  const float cycle = t / smoke_period;
  for (std::size_t i = 0; i < puffs.size(); ++i) {
    engine::GameObject* p = puffs[i].get();
    if (!p) continue;
    // The fractional part (the clock only grows): the same value fmod gives, without its loop.
    const float x = cycle + static_cast<float>(i) / n;
    const float phase = x - std::floor(x);
    const float drift =
        0.4f * (i < puff_phase_.size() ? shifted(w1, puff_phase_[i])
                                       : std::sin(static_cast<float>(i) * 2.1f + t));
    p->transform().set_local_position(
        {drift, flame_height * 0.7f + phase * smoke_height, drift * 0.5f});
    p->transform().set_local_scale(glm::vec3(0.6f + phase * 1.8f));
    if (engine::MeshRenderer* r = i < puff_renderers_.size() ? puff_renderers_[i].get() : nullptr) {
      const float a = 0.45f * std::sin(phase * 3.14159265f);
      engine::Material& m = r->material();
      if (&m != puff_materials_[i].get()) {
        puff_materials_[i] = r->shared_materials.front();
        puff_colors_[i] = &m.color_slot("_Color");
      }
      *puff_colors_[i] = {0.25f, 0.25f, 0.27f, a};
    }
  }
}

}  // namespace fx
