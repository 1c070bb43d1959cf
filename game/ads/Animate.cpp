/*
 * Finds the Animator afresh on each call, so no handle is kept.
 */
#include "game/ads/Animate.h"

#include "engine/animation.h"

void Animate::PlayAnimation(std::string_view animationName) {
  if (engine::Animator* animator = game_object().get_component<engine::Animator>())
    animator->play(animationName);
}
