/*
 * Puts the chosen car into play, using MainMenu::carNumber (1 to 8) as the index. CarSelect, run
 * from Start, switches the car objects and hands the chosen car's controller to the chase camera
 * and myCar. The nitro methods act on myCar and do nothing until it is set.
 */
#include "game/level/CarSelection.h"

#include "game/level/CameraChange.h"
#include "game/menu/MainMenu.h"
#include "game/menu/VehicleData.h"
#include "vehicle/vehicle.h"

void CarSelection::Start() { CarSelect(); }

void CarSelection::CarSelect() {
  const int k = MainMenu::carNumber;
  // Guards the k - 1 index below; a number out of range leaves cars and camera as they were.
  if (k < 1 || k > 8) return;
  const engine::Handle<engine::GameObject>* cars[8] = {&car1, &car2, &car3, &car4,
                                                       &car5, &car6, &car7, &car8};
  engine::GameObject* chosen = cars[k - 1]->get();
  if (chosen) {
    chosen->set_active(true);
    apply_stored_rims(*chosen, k);  // the rim chosen in the showroom
  }
  for (int i = 0; i < 8; ++i)
    if (i != k - 1)
      if (engine::GameObject* go = cars[i]->get()) go->set_active(false);

  // Null when the slot is empty, which also clears the camera's car and myCar.
  vehicle::CarController* controller =
      chosen ? chosen->get_component<vehicle::CarController>() : nullptr;
  if (vehicle::ChaseCamera* cam = myCam.get()) cam->playerCar = controller;
  myCar = controller;
}

void CarSelection::CamChange() {
  const int k = MainMenu::carNumber;
  if (k < 1 || k > 8) return;
  const engine::Handle<CameraChange>* switchers[8] = {&Cams_1, &Cams_2, &Cams_3, &Cams_4,
                                                      &Cams_5, &Cams_6, &Cams_7, &Cams_8};
  if (CameraChange* c = switchers[k - 1]->get()) c->CamChangeMethod();
}

void CarSelection::NitroSpeed_Down() {
  vehicle::CarController* car = myCar.get();
  if (!car) return;
  // Speed jumps to the raised limit at once; NitroSpeed_Up resets only the limit and the torque.
  car->maxspeed = 100.f;
  car->speed = 100.f;
  car->engineTorque = 4000.f;
}

void CarSelection::NitroSpeed_Up() {
  vehicle::CarController* car = myCar.get();
  if (!car) return;
  car->maxspeed = 50.f;
  car->engineTorque = 2000.f;
}
