// Shows three objects one after another, endlessly (direction arrows on the track).
#pragma once

#include "engine/behaviour.h"

class MovingArrows final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> one, two, three;
  float speed = 0.5f;  ///< seconds per step
  void Start() override;
  engine::Task load();
};
