// One car's rims: every wheel holds all rim variants as children, exactly the chosen one shown.
#pragma once

#include <vector>

#include "engine/object.h"

/// A car as the rim panel sees it (a plain record, not a component).
struct VehicleData {
  engine::Handle<engine::GameObject> Car;
  int CarIndex = 0;
  /// One object per wheel; child r of each wheel is rim r.
  std::vector<engine::Handle<engine::GameObject>> tireParents;

  /// Shows rim `rim` on every wheel; an index past the variants hides them all.
  void RimChange(int rim);
  /// Shows the stored rim of `playerIndex` ("CurrentRim" + index, 0 when never chosen).
  void DataLoader(int playerIndex);
  /// Stores the rim of `playerIndex`; shows nothing.
  void SetRim(int playerIndex, int CurrentRim);

  /// The record for a car object: its wheels are the descendants that hold a "Rim0" child,
  /// in depth-first order.
  static VehicleData from_car(engine::GameObject& car, int carIndex);
};

/// Shows the stored rim choice on a car of either scene (the level scene calls it when it
/// activates the driven car).
void apply_stored_rims(engine::GameObject& car, int carIndex);
