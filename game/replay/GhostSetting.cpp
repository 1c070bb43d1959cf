/*
 * Flips the stored ghost switch between 0 and 1, then rewrites the label from the store so the two
 * agree.
 */
#include "game/replay/GhostSetting.h"

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/replay/replay_store.h"

void GhostSetting::ToggleGhosts() {
  engine::SaveStore& prefs = engine().prefs();
  prefs.set_int(replay::kGhostsKey, replay::ghosts_enabled(prefs) ? 0 : 1);
  OnEnable();
}

void GhostSetting::OnEnable() {
  if (engine::Text* t = label.get())
    t->set_text(replay::ghosts_enabled(engine().prefs()) ? "Ghost: on" : "Ghost: off");
}
