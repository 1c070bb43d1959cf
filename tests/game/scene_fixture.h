// The whole game installed into an engine on an in-memory save store, as the runners do it,
// with helpers to step time and to reach objects by path ("Canvas/MainMenu/LoadingPanel").
// A relaunch drops the engine and the process-wide state but keeps the save store.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "game/game.h"
#include "sdk/sandbox_ledger.h"
#include "sdk/sandboxes.h"

namespace game_test {

inline engine::GameObject* find_path(engine::Engine& eng, std::string_view path) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t slash = path.find('/', at);
    parts.push_back(path.substr(at, slash == std::string_view::npos ? slash : slash - at));
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  std::vector<engine::GameObject*> roots;
  eng.roots(roots);
  engine::GameObject* node = nullptr;
  for (engine::GameObject* r : roots)
    if (r->name() == parts[0]) {
      node = r;
      break;
    }
  for (std::size_t i = 1; node && i < parts.size(); ++i) node = node->find_child(parts[i]);
  return node;
}

class GameFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  void SetUp() override { engine::reset_process_state(); }
  void TearDown() override {
    engine_.reset();
    sandboxes_.reset();
    engine::reset_process_state();
  }

  /// Starts the process on the menu scene (a relaunch if one is running).
  void launch() {
    engine_.reset();
    sandboxes_.reset();
    engine::reset_process_state();
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&prefs_);
    sandboxes_ = std::make_unique<sdk::Sandboxes>(*engine_, ledger_);
    game::install(*engine_);
  }

  /// Launches with the tutorial already seen, picks `words` in the menu (game::menu_selection)
  /// and waits for the level scene to start.
  void enter_level(const std::vector<const char*>& words) {
    prefs_.set_int("uiTutorialShown", 1);
    launch();
    frames(2);
    for (const char* w : words) ASSERT_TRUE(game::menu_selection(eng(), w)) << w;
    for (int i = 0; i < 60 * 8 && eng().active_scene_index() != 1; ++i) frames(1);
    ASSERT_EQ(eng().active_scene_index(), 1);
  }

  engine::Engine& eng() { return *engine_; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->step_frame(kFrame);
  }
  /// Steps whole frames until at least `seconds` of real time have passed.
  void run_for(float seconds) {
    const double until = engine_->time().unscaled_time() + seconds - 1e-6;
    while (engine_->time().unscaled_time() < until) engine_->step_frame(kFrame);
  }
  engine::GameObject* find(std::string_view path) { return find_path(*engine_, path); }
  bool shown(std::string_view path) {
    engine::GameObject* go = find(path);
    return go && go->active_in_hierarchy();
  }
  std::string var(std::string_view name) { return game::read_var(*engine_, name).value_or("?"); }

  engine::MemorySaveStore prefs_;
  sdk::SandboxLedger ledger_;  ///< kept across relaunches, like the session's
  std::unique_ptr<sdk::Sandboxes> sandboxes_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace game_test
