/*
 * Looks up the end-point object for a mode and level number. Awake publishes the controller
 * through Instance, and anchor_for picks a per-level list or a single object.
 */
#include "game/level/EndPointsController.h"

#include "engine/process_state.h"
#include "game/menu/MainMenu.h"

engine::Handle<EndPointsController> EndPointsController::Instance;
static engine::ResetOnRelaunch reset_instance{"EndPointsController::Instance",
                                              EndPointsController::Instance};

void EndPointsController::Awake() { Instance = this; }

namespace {
// Level numbers start at 1, so level 1 reads entry 0; 0 or a number past the end gives null.
engine::GameObject* at(const std::vector<engine::Handle<engine::GameObject>>& list, int level_no) {
  if (level_no < 1 || level_no > static_cast<int>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(level_no - 1)].get();
}
}  // namespace

engine::GameObject* EndPointsController::anchor_for(int mode, int level_no) const {
  switch (mode) {
    case MainMenu::checkpoint:
      return at(firstModeLevels, level_no);
    case MainMenu::challenging:
      return at(secondModeLevels, level_no);
    case MainMenu::bonus:
      // The bonus and timer modes have one object each, so level_no is ignored.
      return bonusLevel.get();
    case MainMenu::TimerMode:
      return TimerLevel.get();
    default:
      return nullptr;
  }
}
