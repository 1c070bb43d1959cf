/*
 * Polls the save store every frame and toggles the notice only when its state differs.
 */
#include "game/state/SaveProgressNotice.h"

#include "engine/engine.h"
#include "engine/prefs.h"

void SaveProgressNotice::Update() {
  engine::GameObject* n = notice.get();
  if (!n) return;
  const bool show = !engine().prefs().can_save();
  if (n->active_self() != show) n->set_active(show);
}
