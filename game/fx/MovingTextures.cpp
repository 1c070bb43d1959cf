#include "game/fx/MovingTextures.h"

#include "engine/engine.h"

void MovingTextures::OnWillRenderObject() {
  glm::vec2* offset = scroll_.offset(game_object());
  if (!offset) return;
  // Absolute offset from game time, so the scroll never drifts with the frame rate.
  const float t = static_cast<float>(engine().time().time());
  *offset = glm::vec2(0.f, t * speed);
}
