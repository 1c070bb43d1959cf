// Puts the level scene's cars on the start point of the level that will be played.
#pragma once

#include "engine/behaviour.h"

class LevelSeletion;
class CarSelection;

namespace game {

/// Runs in Awake, before any Start of the scene, so that the car's checkpoint component (which
/// saves the start pose, or restores a checkpoint pose, in its Start) sees the car already on
/// the start point. Every car is placed, so a car swapped in later starts there too.
class StartPlacement final : public engine::Behaviour {
 public:
  engine::Handle<LevelSeletion> levelSelection;
  engine::Handle<CarSelection> carSelection;
  /// Where cars start when no level object is played (free mode, a level outside its list).
  engine::Handle<engine::GameObject> freeStart;
  /// The chase camera, put behind the start so it does not sweep in from afar.
  engine::Handle<engine::GameObject> chaseCamera;

  /// The start point the cars are put on for the current selections.
  engine::GameObject* start_point() const;

  void Awake() override;
};

}  // namespace game
