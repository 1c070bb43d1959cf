// An animation controller: named states, one playing at a time.
//
// The only property the game animates is how visible a panel is, so a state fades the object's
// CanvasGroup to an alpha over a time in game seconds (a panel sliding in reads the same to a
// player on a phone). Playing a state the controller does not know is recorded and does nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"

namespace engine {

class Animator final : public Behaviour {
 public:
  struct State {
    std::string name;
    float alpha = 1.f;    ///< the CanvasGroup's alpha at the end of the state
    float seconds = 0.f;  ///< how long the fade takes (0: at once)
  };
  std::vector<State> states;

  /// Starts the named state from the current alpha.
  void play(std::string_view state);
  /// The state played last ("" before the first).
  const std::string& current_state() const { return current_; }
  /// How many times play() was called.
  int play_count() const { return plays_; }

  void Update() override;

 private:
  std::string current_;
  int playing_ = -1;  ///< index into states while a fade runs
  float from_ = 1.f;
  float elapsed_ = 0.f;
  int plays_ = 0;
};

}  // namespace engine
