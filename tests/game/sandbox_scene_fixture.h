// One scene built by the test over the real sandbox SDKs (the second ad SDK answering on its
// own thread), run in frames of 1/60 s. Settings carry known ad-unit ids.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "game/state/settings.h"
#include "sdk/sandbox_ledger.h"
#include "sdk/sandboxes.h"
#include "sdk/steering.h"

namespace sandbox_scene_test {

inline game::Settings test_settings() {
  game::Settings s;
  s.app_open_unit_id = "unit-start";
  s.app_open_return_unit_id = "unit-return";
  s.app_open_test_unit_id = "unit-test";
  s.native_unit_id = "unit-native";
  s.consent_test_device_id = "device-hash-1";
  return s;
}

class SandboxSceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::reset_process_state();
    game::use_settings(test_settings());
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&store_);
    sandboxes_ = std::make_unique<sdk::Sandboxes>(*engine_, ledger_);
  }
  void TearDown() override {
    engine_.reset();  // the engine before the sandboxes
    sandboxes_.reset();
    engine::reset_process_state();
  }

  /// Registers `build` as scene `index` and, for scene 0, loads it now.
  void scene(int index, std::function<void(engine::Scene&)> build) {
    engine_->register_scene(index, std::move(build));
    if (index == 0) engine_->load_scene_now(0);
  }
  void frame() { engine_->step_frame(1.f / 60.f); }
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) frame();
  }
  /// Applies a steering command; the test fails if the sandbox refuses it.
  void steer(const char* sdk, const char* event, std::vector<std::string> args = {}) {
    std::string error;
    EXPECT_TRUE(sdk::steer(*sandboxes_, sdk, event, args, error))
        << sdk << " " << event << ": " << error;
  }
  long calls(const char* sdk, const char* call) const {
    return sdk::call_count(ledger_, sdk, call);
  }
  void resume_from_background() {
    engine_->set_application_paused(true);
    engine_->set_application_paused(false);
  }

  std::size_t log_mark() const { return engine_->log().lines().size(); }
  /// The game's lines since `mark` (the sandboxes' own lines left out).
  std::vector<std::string> game_lines_since(std::size_t mark) const {
    std::vector<std::string> out;
    const auto& lines = engine_->log().lines();
    for (std::size_t i = mark; i < lines.size(); ++i)
      if (lines[i].text.rfind("Sandbox", 0) != 0) out.push_back(lines[i].text);
    return out;
  }
  std::size_t count(const std::string& line) const {
    std::size_t n = 0;
    for (const auto& l : engine_->log().lines()) n += l.text == line;
    return n;
  }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& l : engine_->log().lines())
      if (l.level == engine::LogLevel::Error) out.push_back(l.text);
    return out;
  }

  engine::MemorySaveStore store_;
  sdk::SandboxLedger ledger_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace sandbox_scene_test
