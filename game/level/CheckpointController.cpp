/*
 * Keeps the respawn pose in static members, so it outlives the controller of any one scene. Start
 * either records the car's pose or, when GamePlay::isCheck asks for a continue, moves the car to
 * the kept one. Touching a checkpoint overwrites the kept pose for the next continue.
 */
#include "game/level/CheckpointController.h"

#include "engine/physics.h"
#include "engine/process_state.h"
#include "game/level/GamePlay.h"
#include "game/track/level_util.h"

glm::vec3 CheckpointController::Pos{0.f};
glm::quat CheckpointController::Rot{1.f, 0.f, 0.f, 0.f};
bool CheckpointController::isCheckpoint = false;
engine::Handle<engine::GameObject> CheckpointController::tempPos;
engine::Handle<CheckpointController> CheckpointController::Instance;
static engine::ResetOnRelaunch reset_pos{"CheckpointController::Pos", CheckpointController::Pos};
static engine::ResetOnRelaunch reset_rot{"CheckpointController::Rot", CheckpointController::Rot};
static engine::ResetOnRelaunch reset_is_checkpoint{"CheckpointController::isCheckpoint",
                                                   CheckpointController::isCheckpoint};
static engine::ResetOnRelaunch reset_temp_pos{"CheckpointController::tempPos",
                                              CheckpointController::tempPos};
static engine::ResetOnRelaunch reset_instance{"CheckpointController::Instance",
                                              CheckpointController::Instance};

void CheckpointController::Awake() { Instance = this; }

void CheckpointController::Start() {
  if (!GamePlay::isCheck) {
    // A fresh start: the level's start pose is the respawn pose until a checkpoint is passed.
    tempPos = &game_object();
    Pos = transform().position();
    Rot = transform().rotation();
    return;
  }
  // The request is used up here, so the next load counts as a fresh start unless isCheck is set
  // again.
  GamePlay::isCheck = false;
  SetPositions();
}

void CheckpointController::SetPositions() {
  // A car with a rigid body is moved through the body; the transform is written directly only when
  // there is none.
  if (engine::RigidBody* body = game_object().get_component<engine::RigidBody>()) {
    body->move_to(Pos, Rot);
  } else {
    transform().set_position(Pos);
    transform().set_rotation(Rot);
  }
}

void CheckpointController::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& cp = other.game_object();
  if (!cp.compare_tag("checkpoint")) return;
  isCheckpoint = true;
  level_util::play(checkpointSound);
  tempPos = &cp;
  // Position and rotation are copied, so the kept pose does not depend on the checkpoint object
  // still existing.
  Pos = cp.transform().position();
  Rot = cp.transform().rotation();
  cp.set_active(false);  // each checkpoint counts once per level load
  // Started on this component, not on the checkpoint that was just switched off.
  start_coroutine(showMsg());
}

engine::Task CheckpointController::showMsg() {
  level_util::set_shown(msg, true);
  co_await engine::wait_for_seconds(2.f);
  level_util::set_shown(msg, false);
}
