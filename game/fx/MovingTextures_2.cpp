#include "game/fx/MovingTextures_2.h"

#include "engine/engine.h"

void MovingTextures_2::OnWillRenderObject() {
  glm::vec2* offset = scroll_.offset(game_object());
  if (!offset) return;
  // Absolute offset from game time, so the scroll never drifts with the frame rate.
  const float t = static_cast<float>(engine().time().time());
  *offset = glm::vec2(-(t * speed), 0.f);
}
