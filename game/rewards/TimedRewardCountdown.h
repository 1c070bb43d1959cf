// The timed reward on screen: a check-in every few hours. The game pays nothing for it into the
// coin balance, so the panel promises no coins: it shows whether a check-in is open and the wait
// until the next one.
#pragma once

#include "engine/behaviour.h"
#include "engine/object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class TimedRewardCountdown final : public engine::Behaviour {
 public:
  engine::Handle<engine::Button> claimButton;
  engine::Handle<engine::Text> status;

  /// The claim button's operation: the package's timed claim.
  void Claim();
  void Refresh();

  void OnEnable() override;
  void Update() override;

 private:
  long shown_seconds_ = -2;
};
