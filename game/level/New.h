// Hides a timer display while its own object (a panel) is shown.
#pragma once

#include "engine/behaviour.h"

class New final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> Timer;
  void OnEnable() override;
  void OnDisable() override;
};
