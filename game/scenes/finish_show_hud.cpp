/*
 * Each late update checks whether the run has finished, and from then on switches off any read-out
 * still active.
 */
#include "game/scenes/finish_show_hud.h"

#include "engine/object.h"
#include "game/level/GamePlay.h"

namespace game {

namespace {

bool shown(const engine::Handle<engine::GameObject>& h) {
  const engine::GameObject* o = h.get();
  // An empty handle or an inactive parent counts as not shown.
  return o && o->active_in_hierarchy();
}

}  // namespace

bool FinishShowHud::run_over() const {
  const GamePlay* gp = GamePlay::Instance.get();
  return (gp && gp->finishStarted) || shown(finishCamera) || shown(completePanel);
}

void FinishShowHud::LateUpdate() {
  if (!run_over()) return;
  for (const auto& h : readouts)
    if (engine::GameObject* o = h.get(); o && o->active_self()) o->set_active(false);
}

}  // namespace game
