// Enables the level buttons of the two lists up to the stored progress.
#pragma once

#include <vector>

#include "engine/behaviour.h"

class LevelLockImages final : public engine::Behaviour {
 public:
  /// Checkpoint list buttons from level 2 on (entry j is level j + 2).
  std::vector<engine::Handle<engine::GameObject>> levels;
  /// Challenging list buttons from level 2 on.
  std::vector<engine::Handle<engine::GameObject>> levels2;

  static engine::Handle<LevelLockImages> Instance;

  /// Enables the first a − 1 buttons of `levels` (levels 2 … a).
  void unlock(int a);
  /// Enables the first b − 1 buttons of `levels2`.
  void unlock2(int b);

  void Awake() override;
  void Start() override;
};
