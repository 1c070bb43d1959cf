// The time-out clock: starts from a per-level table, shows whole seconds and fails the level
// when it runs out. It stops counting once the level's finish sequence has started.
#pragma once

#include <string>

#include "engine/behaviour.h"

namespace engine {
class Text;
}  // namespace engine

class TimerTest final : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> levelTime;
  std::string str;
  float timer = 0.f;
  bool isTimer = false;

  /// The start text for a level number, or nullptr where the scene's own text stands.
  static const char* start_text(int level_no);

  void Start() override;
  void Update() override;
};
