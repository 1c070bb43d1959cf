// Activates the chosen car, points the chase camera at it, camera switch and boost.
#pragma once

#include "engine/behaviour.h"

namespace vehicle {
class CarController;
class ChaseCamera;
}  // namespace vehicle

class CameraChange;

class CarSelection final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> car1, car2, car3, car4, car5, car6, car7, car8;
  engine::Handle<vehicle::ChaseCamera> myCam;
  engine::Handle<CameraChange> Cams_1, Cams_2, Cams_3, Cams_4, Cams_5, Cams_6, Cams_7, Cams_8;
  engine::Handle<vehicle::CarController> myCar;

  void CarSelect();
  void CamChange();
  void NitroSpeed_Down();
  void NitroSpeed_Up();
  void Start() override;
};
