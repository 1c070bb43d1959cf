// The timed run's clock: counts GamePlay::timeRemaining down and shows it as minutes:seconds.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui.h"

class timerFailLvl final : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> TimerText;
  void Update() override;
};
