// Tells the player while progress cannot be saved (the save store cannot write its file).
#pragma once

#include "engine/behaviour.h"
#include "engine/object.h"

class SaveProgressNotice final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> notice;  ///< shown while the store cannot write

  void Update() override;
};
