/*
 * Registers the instance and draws a random sky on Awake, then on Start switches the scene to the
 * level object that the chosen mode and level number call for. The choice rests on MainMenu's
 * static fields, which level_entry turns into an index for the two numbered lists. For a timed run
 * it also seeds GamePlay::timeRemaining, unless a countdown is already under way.
 */
#include "game/level/LevelSeletion.h"

#include "engine/engine.h"
#include "engine/process_state.h"
#include "game/level/GamePlay.h"
#include "game/menu/MainMenu.h"

engine::Handle<LevelSeletion> LevelSeletion::Instance;
static engine::ResetOnRelaunch reset_instance{"LevelSeletion::Instance", LevelSeletion::Instance};

void LevelSeletion::Awake() {
  Instance = this;
  Selection_Sky();
}

void LevelSeletion::Start() { selectLevel(); }

void LevelSeletion::Selection_Sky() {
  const std::shared_ptr<engine::Material> skies[4] = {sky1, sky2, sky3, sky4};
  // r must stay in 0 to 3, the indices of skies; a fifth sky needs both the array and the range
  // widened.
  const int r = engine().random().range(0, 4);
  if (engine::Scene* scene = game_object().scene())
    scene->render_settings().skybox = skies[r];
  else
    engine().render_settings().skybox = skies[r];
}

namespace {
// Entry of `levels` for a level number of a list, or -1 outside the list.
int level_entry(MainMenu::mode m, int level_no) {
  if (m == MainMenu::checkpoint && level_no >= 1 && level_no <= 20) return level_no - 1;
  // Challenging levels follow the 20 checkpoint ones in `levels`: level 1 gives entry 20, level 10
  // entry 29.
  if (m == MainMenu::challenging && level_no >= 1 && level_no <= 10) return level_no + 19;
  return -1;
}
}  // namespace

engine::GameObject* LevelSeletion::selected_level_object() const {
  switch (MainMenu::myMode) {
    case MainMenu::checkpoint:
    case MainMenu::challenging: {
      const int entry = level_entry(MainMenu::myMode, MainMenu::levelNo);
      if (entry < 0 || entry >= static_cast<int>(levels.size())) return nullptr;
      return levels[entry].get();
    }
    case MainMenu::TimerMode:
      return TimerLevel.get();
    case MainMenu::bonus:
      return _bonusLevel.get();
    case MainMenu::free:
      break;
  }
  return nullptr;
}

void LevelSeletion::selectLevel() {
  // Clears whatever list entry the scene left active, so that no second one shows beside the
  // chosen level.
  for (const auto& level : levels)
    if (engine::GameObject* go = level.get()) go->set_active(false);

  switch (MainMenu::myMode) {
    case MainMenu::checkpoint:
    case MainMenu::challenging:
      if (engine::GameObject* go = selected_level_object()) go->set_active(true);
      break;
    case MainMenu::TimerMode:
      // A reload with the clock running keeps the time already counted down.
      if (GamePlay::timeRemaining == -100.f && !timerValue.empty())
        GamePlay::timeRemaining = timerValue[0];
      if (engine::GameObject* go = TimerLevel.get()) go->set_active(true);
      if (engine::GameObject* go = TimerLvlTxt.get()) go->set_active(true);
      break;
    case MainMenu::bonus:
      if (engine::GameObject* go = _bonusLevel.get()) go->set_active(true);
      break;
    case MainMenu::free:
      break;
  }
}
