/*
 * Reads the saved balance anew each Update, so changes need no notification.
 */
#include "game/level/CoinsPrinting.h"

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ui.h"

void CoinsPrinting::Update() {
  if (engine::Text* t = coins.get()) t->set_int(engine().prefs().get_int("coins"));
}
