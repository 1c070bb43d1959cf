// Slides the main texture of the object's mesh along V with game time.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class MeshRenderer;
}  // namespace engine

class MovingTextures final : public engine::Behaviour {
 public:
  float speed = 0.f;  ///< texture-coordinate units per second
  void Update() override;

 private:
  engine::Handle<engine::MeshRenderer> renderer_;  ///< the object's renderer, found once
};
