// Cycles one car's four camera objects.
#pragma once

#include "engine/behaviour.h"

class CameraChange final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> cam1, cam2, cam3, mainCam;
  int camNo = 1;
  void Start() override;
  void CamChangeMethod();
};
