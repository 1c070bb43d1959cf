// Remembers the pose of the last checkpoint passed across reloads and puts the car back on it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/behaviour.h"

namespace engine {
class AudioSource;
class Collider;
}  // namespace engine

class CheckpointController final : public engine::Behaviour {
 public:
  // Process-wide respawn state (reset on relaunch).
  static glm::vec3 Pos;
  static glm::quat Rot;
  static bool isCheckpoint;  ///< a checkpoint was passed since the last continue
  static engine::Handle<engine::GameObject> tempPos;
  static engine::Handle<CheckpointController> Instance;

  // Scene references.
  engine::Handle<engine::GameObject> msg;  ///< "checkpoint reached" notice
  engine::Handle<engine::AudioSource> checkpointSound;

  /// Puts the car on the saved pose.
  void SetPositions();
  engine::Task showMsg();

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
};
