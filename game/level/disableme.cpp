/*
 * Spends delta time each frame until the countdown is no longer positive; the hide then runs once,
 * on the following Update.
 */
#include "game/level/disableme.h"

#include "engine/engine.h"
#include "game/level/GamePlay.h"
#include "game/track/level_util.h"

void disableme::Update() {
  if (timeRemaining > 0.f) {
    timeRemaining -= engine().time().delta_time();
    return;
  }
  if (!check) return;
  check = false;
  game_object().set_active(false);
  if (GamePlay* gp = GamePlay::Instance.get()) level_util::set_shown(gp->GamePlayButtons, true);
}
