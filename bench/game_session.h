// The whole game on an in-memory store, headless with rendering off, as the benches drive it.
#pragma once

#include <initializer_list>
#include <memory>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "game/game.h"
#include "sdk/sandboxes.h"

namespace bench {

inline constexpr float kFrameDt = 1.f / 60.f;

struct GameSession {
  engine::MemorySaveStore store;
  sdk::SandboxLedger ledger;
  std::unique_ptr<sdk::Sandboxes> sandboxes;  ///< destroyed after the engine
  /// false: the game sees the null services (no SDK answers anything), for the ad layer's cost.
  bool with_sandboxes = true;
  std::unique_ptr<engine::Engine> eng;

  void frames(int n) {
    for (int i = 0; i < n; ++i) eng->step_frame(kFrameDt);
  }

  /// A fresh process (tutorial already seen) that plays the menu words and waits for the level
  /// scene; false if a word found no menu or the level scene never loaded.
  bool enter_level(std::initializer_list<const char*> words) {
    eng.reset();
    sandboxes.reset();
    engine::reset_process_state();
    eng = std::make_unique<engine::Engine>();
    eng->set_prefs(&store);
    if (with_sandboxes) sandboxes = std::make_unique<sdk::Sandboxes>(*eng, ledger);
    store.set_int("uiTutorialShown", 1);
    game::install(*eng);
    eng->set_rendering_enabled(false);
    frames(2);
    for (const char* w : words)
      if (!game::menu_selection(*eng, w)) return false;
    for (int i = 0; i < 600 && eng->active_scene_index() != 1; ++i) frames(1);
    return eng->active_scene_index() == 1;
  }

  ~GameSession() {
    eng.reset();
    sandboxes.reset();
    engine::reset_process_state();
  }
};

}  // namespace bench
