// The lists are rebuilt from the store at every menu load; buttons are only ever enabled, so
// progress can never close a level again.
#include "game/menu/LevelLockImages.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "engine/ui.h"

engine::Handle<LevelLockImages> LevelLockImages::Instance;
static engine::ResetOnRelaunch reset_instance{"LevelLockImages::Instance",
                                              LevelLockImages::Instance};

namespace {

void enable_up_to(const std::vector<engine::Handle<engine::GameObject>>& buttons, int highest) {
  for (std::size_t j = 0; j < buttons.size() && static_cast<int>(j) + 2 <= highest; ++j) {
    engine::GameObject* o = buttons[j].get();
    if (!o) continue;
    if (engine::Button* b = o->get_component<engine::Button>()) b->interactable = true;
  }
}

}  // namespace

void LevelLockImages::unlock(int a) { enable_up_to(levels, a); }

void LevelLockImages::unlock2(int b) { enable_up_to(levels2, b); }

void LevelLockImages::Awake() { Instance = this; }

void LevelLockImages::Start() {
  engine::SaveStore& prefs = engine().prefs();
  unlock(std::min(prefs.get_int("levels"), 20));
  unlock2(std::min(prefs.get_int("levels2"), 10));
}
