// A fresh process with one engine on an in-memory save store: scene 0 is an empty stand-in for
// the menu, scene 1 is whatever the test builds in build(). Process-wide fields are reset before
// and after, so tests never see each other's selections.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"

namespace game_test {

class BuiltSceneFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  void SetUp() override {
    engine::reset_process_state();
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&prefs_);
    engine_->register_scene(0, [](engine::Scene&) {});
    engine_->register_scene(1, [this](engine::Scene& s) { build(s); });
  }
  void TearDown() override {
    engine_.reset();
    engine::reset_process_state();
  }

  /// Builds scene 1 (called at every load of it).
  virtual void build(engine::Scene& scene) = 0;

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->step_frame(kFrame);
  }

  engine::MemorySaveStore prefs_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace game_test
