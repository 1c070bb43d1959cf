// Rim variants per wheel and the stored rim choice per car.
#include "game/menu/VehicleData.h"

#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"

namespace {

// ReplayRecorder::Awake builds the same key by hand to note a run's rim, so a change here must be
// made there too.
std::string rim_key(int playerIndex) { return "CurrentRim" + std::to_string(playerIndex); }

void collect_wheels(engine::GameObject& o, std::vector<engine::Handle<engine::GameObject>>& out) {
  // The search stops at a wheel, so the rim variants below it are never taken for wheels
  // themselves.
  if (o.find_child("Rim0")) {
    out.emplace_back(o);
    return;
  }
  for (const auto& c : o.children()) collect_wheels(*c, out);
}

}  // namespace

void VehicleData::RimChange(int rim) {
  for (const auto& wheel : tireParents) {
    engine::GameObject* w = wheel.get();
    if (!w) continue;
    // Rims are matched by child position, not name: with four children and rim 2, child 2 goes on
    // and 0, 1 and 3 go off. A negative rim hides them all.
    for (std::size_t c = 0; c < w->child_count(); ++c)
      w->child(c)->set_active(rim >= 0 && c == static_cast<std::size_t>(rim));
  }
}

void VehicleData::DataLoader(int playerIndex) {
  // The store lives in the engine of whichever object this record still reaches.
  engine::GameObject* any = Car.get();
  for (const auto& wheel : tireParents)
    if (!any) any = wheel.get();
  if (!any) return;
  RimChange(any->engine().prefs().get_int(rim_key(playerIndex)));
}

void VehicleData::SetRim(int playerIndex, int CurrentRim) {
  engine::GameObject* any = Car.get();
  for (const auto& wheel : tireParents)
    if (!any) any = wheel.get();
  // Saving needs no live object, so with every handle gone the choice still goes to the current
  // engine's store, while DataLoader just returns.
  engine::Engine& eng = any ? any->engine() : engine::current_engine();
  eng.prefs().set_int(rim_key(playerIndex), CurrentRim);
}

VehicleData VehicleData::from_car(engine::GameObject& car, int carIndex) {
  VehicleData v;
  v.Car = car;
  v.CarIndex = carIndex;
  collect_wheels(car, v.tireParents);
  return v;
}

void apply_stored_rims(engine::GameObject& car, int carIndex) {
  VehicleData::from_car(car, carIndex).DataLoader(carIndex);
}
