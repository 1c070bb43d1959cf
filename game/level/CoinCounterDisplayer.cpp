/*
 * Writes the saved "coins" value to the text, if there is one.
 */
#include "game/level/CoinCounterDisplayer.h"

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ui.h"

void CoinCounterDisplayer::DisplayCoinCount() {
  if (engine::Text* t = text.get()) t->set_int(engine().prefs().get_int("coins"));
}
