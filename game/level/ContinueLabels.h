// The fail panel's two continue buttons say what each costs and where the car goes back to,
// for the state the level failed in (coins held, checkpoint passed, the pose kept for a
// continue). Refreshed each time the panel opens.
#pragma once

#include <string_view>

#include "engine/behaviour.h"

namespace engine {
class Text;
}  // namespace engine

class ContinueLabels final : public engine::Behaviour {
 public:
  struct Texts {
    std::string_view paid;   ///< GamePlay.SetPositionsOfPlayer
    std::string_view video;  ///< the video continue, GamePlay.SetPositionsOfPlayer__2
  };
  /// What the two continues do with `coins` held, a checkpoint passed since the last continue
  /// or not, and the kept pose (CheckpointController.Pos) at the level's start or at a
  /// checkpoint.
  static Texts texts(int coins, bool checkpoint_passed, bool kept_pose_is_start);

  engine::Handle<engine::Text> paidLabel, videoLabel;
  engine::Handle<engine::GameObject> startPoint;  ///< where the car starts in this level

  void OnEnable() override;
};
