// The whole game on a SQLite save store in a temporary folder (so best replays are written to
// replays/ beside it, as in the real game), with sandbox SDKs, and helpers to drive levels.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/process_state.h"
#include "engine/save_store.h"
#include "engine/ui.h"
#include "game/game.h"
#include "game/level/CheckpointController.h"
#include "game/level/GamePlay.h"
#include "game/menu/MainMenu.h"
#include "game/replay/ReplayRecorder.h"
#include "game/replay/replay_store.h"
#include "game/replay/replay_verify.h"
#include "game/state/scene_index.h"
#include "game/track/autopilot.h"
#include "sdk/sandbox_ledger.h"
#include "sdk/sandboxes.h"
#include "tests/game/scene_fixture.h"

namespace replay_test {

/// The car's exact pose at the start of every fixed step of the run being recorded (a new run
/// starts the log again), for frame-for-frame comparisons.
struct PoseLog final : engine::PhysicsWorld::StepListener {
  engine::Engine* eng = nullptr;
  std::vector<glm::vec3> positions;
  std::vector<glm::quat> rotations;
  void pre_step(float) override {
    if (!ReplayRecorder::recording()) return;
    if (ReplayRecorder::counted_steps() == 0) {
      positions.clear();
      rotations.clear();
    }
    if (auto* car = eng->find_object_of_type<vehicle::CarController>()) {
      positions.push_back(car->transform().position());
      rotations.push_back(car->transform().rotation());
    }
  }
};

class ReplayFixture : public ::testing::Test {
 public:  // tables of cases drive the fixture from lambdas
  static constexpr float kFrame = 1.f / 60.f;

  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("stuntcar-replay-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    store_ = engine::SqliteSaveStore::open((dir_ / "prefs.db").string(), nullptr);
    store_->set_int("uiTutorialShown", 1);
    engine::reset_process_state();
  }
  void TearDown() override {
    shutdown();
    store_.reset();
    std::filesystem::remove_all(dir_);
  }

  void shutdown() {
    engine_.reset();
    sandboxes_.reset();
    engine::reset_process_state();
  }

  /// A fresh process on the store, at the menu.
  void launch() {
    shutdown();
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(store_.get());
    engine_->random().seed(1);
    engine_->set_rendering_enabled(false);
    sandboxes_ = std::make_unique<sdk::Sandboxes>(*engine_, ledger_);
    game::install(*engine_);
    frames(2);
  }

  engine::Engine& eng() { return *engine_; }
  static bool var_is_checkpoint() { return CheckpointController::isCheckpoint; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->step_frame(kFrame);
  }
  engine::GameObject* find(std::string_view path) { return game_test::find_path(*engine_, path); }
  bool shown(std::string_view path) {
    engine::GameObject* go = find(path);
    return go && go->active_in_hierarchy();
  }
  std::string text(std::string_view path) {
    engine::GameObject* go = find(path);
    auto* t = go ? go->get_component<engine::Text>() : nullptr;
    return t ? t->text() : std::string("<none>");
  }

  /// From the menu into a level ("checkpoint", 2 / "challenging", 8 / "bonus" / "timermode").
  void enter(const std::string& list, int level = 0) {
    ASSERT_TRUE(game::menu_selection(eng(), "play"));
    ASSERT_TRUE(game::menu_selection(eng(), "select"));
    ASSERT_TRUE(game::menu_selection(eng(), list));
    if (level > 0) {
      ASSERT_TRUE(game::menu_selection(eng(), "level" + std::to_string(level)));
    }
    for (int i = 0; i < 60 * 8 && eng().active_scene_index() != game::kLevelSceneIndex; ++i)
      frames(1);
    ASSERT_EQ(eng().active_scene_index(), game::kLevelSceneIndex);
  }

  /// The autopilot to the complete panel; false when it did not get there in time.
  bool autopilot_to_complete(float seconds = 150.f) {
    game::set_autopilot(eng(), true);
    for (int i = 0; i < static_cast<int>(seconds * 60) && !shown("LevelCanvas/levelCompletePanel");
         ++i)
      frames(1);
    game::set_autopilot(eng(), false);
    return shown("LevelCanvas/levelCompletePanel");
  }

  void back_to_menu() {
    if (GamePlay* gp = GamePlay::Instance.get()) gp->Menu();
    for (int i = 0; i < 60 && eng().active_scene_index() != game::kMenuSceneIndex; ++i) frames(1);
    frames(2);
  }

  std::string replay_file(int mode, int level) {
    return (dir_ / "replays" / replay::replay_file_name(mode, level)).string();
  }

  /// The replay file's bytes ("" when there is none).
  std::vector<std::uint8_t> bytes_of(const std::string& path) {
    std::vector<std::uint8_t> b;
    std::string error;
    if (!replay::read_file(path, b, error)) b.clear();
    return b;
  }

  /// Drives `r` again with the verifier, in a fresh process (this one is ended first).
  replay::Verification verify_fresh(const replay::Replay& r) {
    shutdown();
    replay::Verification v = replay::verify(r, [](engine::Engine& e) { game::install(e); });
    engine::reset_process_state();
    return v;
  }

  std::filesystem::path dir_;
  std::unique_ptr<engine::SqliteSaveStore> store_;
  sdk::SandboxLedger ledger_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace replay_test
