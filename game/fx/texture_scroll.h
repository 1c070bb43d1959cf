// The main-texture offset of an object's renderer, on the renderer's own copy of its material,
// for the components that scroll it.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/object.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace fx {

class TextureScroll {
 public:
  /// The offset to write, after making the renderer's own material and finding its slot when
  /// they changed; null without a renderer or material.
  glm::vec2* offset(engine::GameObject& object);

 private:
  engine::Handle<engine::MeshRenderer> renderer_;  ///< the object's renderer, found once
  /// The material scrolled and its main texture's offset, found once per material: held, so
  /// that a material swapped in later can never sit at the address of this one.
  std::shared_ptr<engine::Material> material_;
  glm::vec2* offset_ = nullptr;
};

}  // namespace fx
