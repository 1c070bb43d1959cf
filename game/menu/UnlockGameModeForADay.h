// Opens a mode button by clearing the lock overlay the scene put over it.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class Button;
class CanvasGroup;
}  // namespace engine

class UnlockGameModeForADay final : public engine::Behaviour {
 public:
  engine::Handle<engine::CanvasGroup> lockedScreen;  ///< the overlay over the mode button
  engine::Handle<engine::Button> gameModeButton;     ///< switched off in the scene

  void UnlockGameMode();
  void OnEnable() override;
};
