// A tiny stand-in for the game, built in code: a menu-like scene 0 with an interface, a level
// scene 1, a surviving object, and bindings that record what the runner asked.
#pragma once

#include <string>
#include <vector>

#include "app/runner/game_binding.h"
#include "vehicle/vehicle.h"

namespace runner::fixture {

/// What the fixture saw; reset by reset().
struct Record {
  int installs = 0;
  int process_resets = 0;
  std::vector<bool> back_key_per_frame;  ///< back_key_held() seen by an Update each frame
  std::vector<std::string> steered;      ///< "name event arg..."
  vehicle::DriverInput input;
  int level_no = 0;  ///< read_var("levelNo")
};
Record& record();
void reset();

/// Scene 0:
///   Canvas [Canvas]
///     Menu
///       #0 Title [Text "Stunt"]
///       #1 Play [Button: adds 1 to pref "clicks", logs "clicked"]
///       #2 Locked [Button, not interactable]
///       #3 Hidden (inactive) [Button]
///       #4 Group [CanvasGroup not interactable]
///            Inner [Button]
///   World
///     Play
///     Sign
///       Label [Text "Lap 1"]
///   Recorder [records the back key; logs "menu started" and sends analytics "boot" on Start]
/// Scene 1:  Level  [Text "Level 1"]
/// Surviving: Services (created by install)
/// menu "go" loads scene 1 (only from scene 0); menu "level N" sets levelNo.
GameBinding binding();

}  // namespace runner::fixture
