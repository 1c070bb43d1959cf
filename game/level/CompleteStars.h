// Stages the level-complete panel: three stars one after another, then the coin block; adapts
// Restart and Next to the mode and opens the rate prompt on level 2.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class Button;
}  // namespace engine

class CompleteStars final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> star1, star2, star3;
  engine::Handle<engine::GameObject> Coins;  ///< child 1 carries the balance text
  engine::Handle<engine::Button> restart, next;
  engine::Handle<engine::GameObject> ratePanel;

  void Start() override;
  engine::Task starSequence();
};
