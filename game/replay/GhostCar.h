// The ghost: a translucent copy of the car of the level's best run, driving that run in step
// with the one being driven (it follows the run's counted steps along the replay's pose track).
// It is only a picture: no body, no colliders, so it touches nothing and changes nothing.
//
// It shows when the setting "ghosts" is on and a best replay of this build exists for the
// mode and level; otherwise its object stays switched off.
#pragma once

#include <memory>
#include <vector>

#include "engine/behaviour.h"
#include "game/replay/replay_file.h"

class GhostCar final : public engine::Behaviour {
 public:
  /// The level scene's cars: the ghost copies the look of the replay's car.
  std::vector<engine::Handle<engine::GameObject>> cars;
  /// Opacity of the ghost's paint.
  float alpha = 0.35f;
  /// Start shows the level's best replay (the ghost). Off: the owner calls show() (the replay
  /// viewer's car).
  bool best_of_level = true;
  /// Follow the run being driven (its counted steps); off: a clock of its own, one step per
  /// fixed step from show().
  bool follow_run = true;

  /// Shows `run` as the ghost (Start does it with the stored best replay).
  void show(const replay::Replay& run);
  /// The pose after `steps` counted steps of the shown run (held at its end).
  replay::Pose pose_at(std::uint32_t steps) const;

  /// The step the car is shown at.
  std::uint32_t step() const;
  /// The last step of the shown run's pose track.
  std::uint32_t last_step() const;

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  void copy_look(engine::GameObject& from, engine::GameObject& to, int rim);
  std::vector<replay::Pose> poses_;
  std::uint32_t own_steps_ = 0;
  bool built_ = false;
};
