// The settings panel's ghost switch: turns ghosts on or off (save key "ghosts") and shows
// which on its label.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui.h"

class GhostSetting final : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> label;  ///< "Ghost: on" / "Ghost: off"

  void ToggleGhosts();
  void OnEnable() override;
};
