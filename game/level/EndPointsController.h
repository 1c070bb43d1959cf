// The finish-camera anchors of every level, one registry per level scene.
#pragma once

#include <vector>

#include "engine/behaviour.h"

class EndPointsController final : public engine::Behaviour {
 public:
  static engine::Handle<EndPointsController> Instance;

  std::vector<engine::Handle<engine::GameObject>> firstModeLevels;   ///< checkpoint, levelNo - 1
  std::vector<engine::Handle<engine::GameObject>> secondModeLevels;  ///< challenging, levelNo - 1
  engine::Handle<engine::GameObject> bonusLevel;
  engine::Handle<engine::GameObject> TimerLevel;

  /// The anchor for a mode (MainMenu::mode value) and level number; empty for free mode and
  /// for a level number outside its list.
  engine::GameObject* anchor_for(int mode, int level_no) const;

  void Awake() override;
};
