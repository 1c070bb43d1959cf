#include "game/fx/texture_scroll.h"

#include "engine/render.h"

namespace fx {

glm::vec2* TextureScroll::offset(engine::GameObject& object) {
  // The renderer is looked up until there is one, then kept (a lookup walks the components).
  engine::MeshRenderer* renderer = renderer_.get();
  if (!renderer) {
    renderer = object.get_component<engine::MeshRenderer>();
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

}  // namespace fx
