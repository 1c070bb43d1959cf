#include "game/level/ContinueLabels.h"

#include <glm/glm.hpp>

#include "engine/engine.h"
#include "engine/save_store.h"
#include "engine/ui.h"
#include "game/level/CheckpointController.h"

namespace {
constexpr int kContinuePrice = 20;  ///< GamePlay's price of a continue
constexpr float kSamePlace = 1.f;   ///< metres: the kept pose is the start pose
}  // namespace

// The rules follow GamePlay: the paid continue needs the price and a checkpoint passed, and then
// puts the car on the kept pose; the video continue puts the car on the kept pose, taking the
// price as well when a checkpoint was passed, and without the price restarts the level afresh.
ContinueLabels::Texts ContinueLabels::texts(int coins, bool checkpoint_passed,
                                            bool kept_pose_is_start) {
  const bool enough = coins >= kContinuePrice;
  Texts t;
  if (!checkpoint_passed)
    t.paid = "Continue from a checkpoint\n20 coins - none passed yet";
  else
    t.paid = kept_pose_is_start ? "Continue from the start\n20 coins"
                                : "Continue from the checkpoint\n20 coins";
  if (!enough)
    t.video = "Restart from the start\nWatch a video, no coins";
  else if (checkpoint_passed)
    t.video = kept_pose_is_start ? "Continue from the start\nWatch a video + 20 coins"
                                 : "Continue from the checkpoint\nWatch a video + 20 coins";
  else
    t.video = kept_pose_is_start ? "Continue from the start\nWatch a video, no coins"
                                 : "Continue from the checkpoint\nWatch a video, no coins";
  return t;
}

void ContinueLabels::OnEnable() {
  bool at_start = true;
  if (engine::GameObject* start = startPoint.get())
    at_start = glm::distance(CheckpointController::Pos, start->transform().position()) < kSamePlace;
  const Texts t =
      texts(engine().prefs().get_int("coins"), CheckpointController::isCheckpoint, at_start);
  if (engine::Text* label = paidLabel.get()) label->set_text(t.paid);
  if (engine::Text* label = videoLabel.get()) label->set_text(t.video);
}
