// Test helper: a behaviour that records its lifecycle calls as "name:Hook".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour.h"

namespace enginetest {

using Calls = std::vector<std::string>;

class Recorder : public engine::Behaviour {
 public:
  /// `quiet`: hooks left out of the record (per-frame hooks would swamp order checks).
  Recorder(Calls* calls, std::string label, std::vector<std::string> quiet = {})
      : quiet(std::move(quiet)), calls_(calls), label_(std::move(label)) {}
  void Awake() override { note("Awake"); }
  void OnEnable() override { note("OnEnable"); }
  void Start() override { note("Start"); }
  void Update() override {
    note("Update");
    // A copy: the callback may replace itself.
    if (auto f = on_update) f();
  }
  void FixedUpdate() override { note("FixedUpdate"); }
  void LateUpdate() override { note("LateUpdate"); }
  void OnDisable() override { note("OnDisable"); }
  void OnDestroy() override { note("OnDestroy"); }
  void OnApplicationPause(bool p) override { note(p ? "Pause" : "Resume"); }
  void OnWillRenderObject() override { note("WillRender"); }

  std::vector<std::string> quiet;
  std::function<void()> on_update;

 private:
  void note(const char* hook) {
    for (auto& q : quiet)
      if (q == hook) return;
    calls_->push_back(label_ + ":" + hook);
  }
  Calls* calls_;
  std::string label_;
};

inline constexpr float kFrame = 1.f / 60.f;

}  // namespace enginetest
