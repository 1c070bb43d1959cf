#include "game/level/CameraChange.h"

#include "engine/engine.h"

void CameraChange::Start() { camNo = 1; }

void CameraChange::CamChangeMethod() {
  engine().log().info("Change Camera");
  if (camNo < 1 || camNo > 4) return;
  // Switched in a fixed order: cam1, cam2, cam3, mainCam; exactly the one for camNo ends on.
  const engine::Handle<engine::GameObject>* cams[4] = {&cam1, &cam2, &cam3, &mainCam};
  for (int i = 0; i < 4; ++i)
    if (engine::GameObject* go = cams[i]->get()) go->set_active(i == camNo - 1);
  camNo = camNo == 4 ? 1 : camNo + 1;
}
