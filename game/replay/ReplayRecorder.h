// Records the run being driven: the inputs the car used in every fixed step, the continues,
// camera presses and car swaps, and the car's pose for the ghost. At the finish it keeps the
// player's best time, and the run's replay file when it is the fastest run of this build known
// for the level (a replay of another build, or a damaged one, gives way to any finished run).
//
// A run starts with a level load that is not a continue and goes on across continues (the
// loads that put the car back on its last checkpoint). Its time counts the fixed steps of each
// load up to the failure that ended it, and of the last load up to the finish trigger: time on
// a fail panel or paused counts nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/behaviour.h"
#include "engine/physics.h"
#include "game/replay/replay_file.h"
#include "vehicle/vehicle.h"

class CameraChange;

/// The outcome of the last finished run, for the complete panel.
struct RunResult {
  int mode = 0;
  int level = 0;
  int ms = 0;                           ///< this run's time
  std::optional<int> previous_best_ms;  ///< the best before this run
  bool new_best = false;
  friend bool operator==(const RunResult&, const RunResult&) = default;
};

class ReplayRecorder final : public engine::Behaviour, engine::PhysicsWorld::StepListener {
 public:
  /// The level scene's cars; the active one is recorded.
  std::vector<engine::Handle<engine::GameObject>> cars;

  /// The run so far (segments, events, poses); empty outside a run.
  static const replay::Replay& current_run();
  /// True while a run is recorded and has not finished.
  static bool recording();
  /// Counted steps of the run so far (the ghost follows it).
  static std::uint32_t counted_steps();
  /// The last finished run, if one finished since the process started.
  static const std::optional<RunResult>& last_result();
  /// Level loads after this call record nothing until the next call with true (the replay
  /// viewer's loads are not runs).
  static void set_enabled(bool on);

  /// The level reported a failure (GamePlay.LevelFail): this load's counted steps end here.
  static void level_failed();
  /// The car entered the finish: the run ends; the best time and replay are kept if it is
  /// the fastest.
  static void finish_reached(engine::Engine& engine);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void pre_step(float dt) override;
  vehicle::CarController* active_car();

  engine::PhysicsWorld* world_ = nullptr;
  engine::Handle<vehicle::CarController> car_;
  engine::Handle<CameraChange> cams_;  ///< the recorded car's camera switch
  bool recording_load_ = false;
  int last_view_ = 0;
};
