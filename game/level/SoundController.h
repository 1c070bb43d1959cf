// Silences all game audio while its own object (a panel) is shown.
#pragma once

#include "engine/behaviour.h"

class SoundController final : public engine::Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;
};
