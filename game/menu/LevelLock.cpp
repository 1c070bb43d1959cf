// Progress only grows: a replayed level below the stored progress records nothing and sends
// no event. Only the two level lists have progress.
#include "game/menu/LevelLock.h"

#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/menu/MainMenu.h"

namespace {

void record(engine::Engine& eng, const char* key) {
  const int next = MainMenu::levelNo + 1;
  if (eng.prefs().get_int(key) >= next) return;
  eng.prefs().set_int(key, next);
  eng.analytics().custom_event("Levels_complete_" + std::to_string(MainMenu::levelNo));
  eng.analytics().level_complete("level", MainMenu::levelNo);
}

}  // namespace

void LevelLock::OnEnable() {
  if (MainMenu::myMode == MainMenu::checkpoint) record(engine(), "levels");
  if (MainMenu::myMode == MainMenu::challenging) record(engine(), "levels2");
}
