#include "game/fx/MovingTextures.h"

#include "engine/engine.h"
#include "engine/render.h"

void MovingTextures::Update() {
  auto* renderer = game_object().get_component<engine::MeshRenderer>();
  if (!renderer || !renderer->shared_material()) return;
  // Absolute offset from game time, so the scroll never drifts with the frame rate.
  const float t = static_cast<float>(engine().time().time());
  renderer->material().set_texture_offset("_MainTex", glm::vec2(0.f, t * speed));
}
