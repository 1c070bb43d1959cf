// The timed run's clock: counts GamePlay::timeRemaining down and shows it as minutes:seconds.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class Text;
}  // namespace engine

class timerFailLvl final : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> TimerText;
  void Update() override;
};
