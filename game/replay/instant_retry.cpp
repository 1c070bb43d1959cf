#include "game/replay/instant_retry.h"

#include "engine/engine.h"
#include "game/level/GamePlay.h"
#include "game/state/scene_index.h"

namespace replay {

bool instant_retry(engine::Engine& engine) {
  if (engine.active_scene_index() != game::kLevelSceneIndex) return false;
  GamePlay* gp = GamePlay::Instance.get();
  if (!gp || !gp->is_active_and_enabled()) return false;
  // A retry never continues from a checkpoint, even when a continue was about to load.
  GamePlay::isCheck = false;
  gp->Restart();
  return true;
}

}  // namespace replay
