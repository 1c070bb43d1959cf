/*
 * Fades the object's CanvasGroup linearly: play() picks the target state and captures the starting
 * alpha, then Update() advances the fade until its time is up.
 */
#include "engine/animation.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/ui.h"

namespace engine {

void Animator::play(std::string_view state) {
  current_.assign(state.data(), state.size());
  ++plays_;
  playing_ = -1;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state) playing_ = static_cast<int>(i);
  // An unknown name has already cancelled any running fade, leaving alpha partway.
  if (playing_ < 0) return;
  CanvasGroup* group = game_object().get_component<CanvasGroup>();
  from_ = group ? group->alpha : 1.f;
  elapsed_ = 0.f;
  // Ending an instant state here keeps zero out of Update's division.
  if (states[static_cast<std::size_t>(playing_)].seconds <= 0.f) {
    if (group) group->alpha = states[static_cast<std::size_t>(playing_)].alpha;
    playing_ = -1;
  }
}

void Animator::Update() {
  if (playing_ < 0 || static_cast<std::size_t>(playing_) >= states.size()) return;
  const State& s = states[static_cast<std::size_t>(playing_)];
  elapsed_ += engine().time().delta_time();
  // Fading 1 to 0 over 2 s, 0.5 s gives t = 0.25, alpha 0.75.
  const float t = std::clamp(elapsed_ / s.seconds, 0.f, 1.f);
  if (CanvasGroup* group = game_object().get_component<CanvasGroup>())
    group->alpha = from_ + (s.alpha - from_) * t;
  if (t >= 1.f) playing_ = -1;
}

}  // namespace engine
