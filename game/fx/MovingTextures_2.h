// Slides the main texture of the object's mesh along -U with game time.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/behaviour.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

class MovingTextures_2 final : public engine::Behaviour {
 public:
  MovingTextures_2() { no_frame_hooks(); }
  float speed = 0.f;  ///< texture-coordinate units per second
  /// As a camera is about to draw the object: a texture out of every view costs nothing.
  void OnWillRenderObject() override;
  /// The renderer's own copy of its material is made here, as the level starts, rather than the
  /// first time the object comes into view in the middle of a drive.
  void Start() override { prepare(); }

 private:
  /// The texture offset to write, after making the renderer's own material and finding its slot
  /// when they changed; null without a renderer or material.
  glm::vec2* prepare();
  engine::Handle<engine::MeshRenderer> renderer_;  ///< the object's renderer, found once
  /// The material scrolled and its main texture's offset, found once per material: held, so
  /// that a material swapped in later can never sit at the address of this one.
  std::shared_ptr<engine::Material> material_;
  glm::vec2* offset_ = nullptr;
};
