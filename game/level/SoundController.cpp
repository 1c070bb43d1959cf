/*
 * Ties the audio pause to enable and disable, keeping no count.
 */
#include "game/level/SoundController.h"

#include "engine/engine.h"

void SoundController::OnEnable() { engine().audio().set_paused(true); }

void SoundController::OnDisable() { engine().audio().set_paused(false); }
