// The best time under each open level button of a level list ("23.42 s"), refreshed each time
// the list shows.
#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/ui.h"

class LevelBestTimes final : public engine::Behaviour {
 public:
  int mode = 0;  ///< MainMenu::mode of the list
  /// Entry n - 1: level n's button and the text under it.
  std::vector<engine::Handle<engine::Button>> buttons;
  std::vector<engine::Handle<engine::Text>> times;

  void OnEnable() override;
  void Start() override { OnEnable(); }
};
