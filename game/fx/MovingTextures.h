// Slides the main texture of the object's mesh along V with game time.
#pragma once

#include "engine/behaviour.h"
#include "game/fx/texture_scroll.h"

class MovingTextures final : public engine::Behaviour {
 public:
  MovingTextures() { no_frame_hooks(); }
  float speed = 0.f;  ///< texture-coordinate units per second
  /// As a camera is about to draw the object: a texture out of every view costs nothing.
  void OnWillRenderObject() override;
  /// The renderer's own copy of its material is made here, as the level starts, rather than the
  /// first time the object comes into view in the middle of a drive.
  void Start() override { scroll_.offset(game_object()); }

 private:
  fx::TextureScroll scroll_;
};
