#include "game/fx/MovingTextures_2.h"

#include "engine/engine.h"
#include "engine/render.h"

glm::vec2* MovingTextures_2::prepare() {
  // The renderer is looked up until there is one, then kept (a lookup walks the components).
  engine::MeshRenderer* renderer = renderer_.get();
  if (!renderer) {
    renderer = game_object().get_component<engine::MeshRenderer>();
    renderer_ = renderer;
  }
  // The first material is read in place: a copy of its pointer would count a reference up and
  // down every frame.
  if (!renderer || renderer->shared_materials.empty() || !renderer->shared_materials.front())
    return nullptr;
  // The renderer's own copy (made on first use); its slot is looked up by name only when the
  // material changed.
  engine::Material& material = renderer->material();
  if (&material != material_.get()) {
    material_ = renderer->shared_materials.front();
    offset_ = &material.texture_slot("_MainTex").offset;
  }
  return offset_;
}

void MovingTextures_2::OnWillRenderObject() {
  glm::vec2* offset = prepare();
  if (!offset) return;
  const float t = static_cast<float>(engine().time().time());
  *offset = glm::vec2(-(t * speed), 0.f);
}
