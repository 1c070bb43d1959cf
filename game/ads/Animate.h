// Plays a named state on the animation controller of its own object (a close button's fade-in).
#pragma once

#include <string_view>

#include "engine/behaviour.h"

class Animate final : public engine::Behaviour {
 public:
  /// Plays `animationName` on this object's Animator; nothing when the object has none.
  void PlayAnimation(std::string_view animationName);
};
