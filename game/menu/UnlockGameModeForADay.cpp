// Every mode is open: each time the mode panel is shown the overlay is made transparent and
// click-through and the button under it is switched on.
#include "game/menu/UnlockGameModeForADay.h"

#include "engine/ui.h"

void UnlockGameModeForADay::OnEnable() { UnlockGameMode(); }

void UnlockGameModeForADay::UnlockGameMode() {
  if (engine::CanvasGroup* g = lockedScreen.get()) {
    g->alpha = 0.f;
    g->blocks_raycasts = false;
    g->interactable = false;
  }
  if (engine::Button* b = gameModeButton.get()) b->set_enabled(true);
}
