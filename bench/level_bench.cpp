// Cost of one level frame while the autopilot drives a checkpoint level (12 and 1, and each of
// the twenty by number) through the whole game (headless, rendering off) against the physics
// inside the same frames: Bullet's stepSimulation and the vehicle update (drive forces, wheel
// rays, suspension, tyres, anti-roll and the other helper forces of the car's step), timed
// around those calls. Heap allocations per steady driving frame are counted by the bench
// executable's replacement operator new; a steady frame that allocates fails the benchmark.
// With rendering off, the effects that are posed as a camera draws them (fire flicker, coin
// spin, scrolling textures) cost nothing; a windowed frame pays for those in view.
//
//   stuntcar_bench --benchmark_filter='LevelFrameDriving|Level1Frame|LevelIdle'
//   stuntcar_bench --benchmark_filter='BM_CheckpointLevelFrame/' --benchmark_repetitions=3
//       --benchmark_report_aggregates_only=true
//
// Counters: frame_us, bullet_step_us, vehicle_us, vehicle_core_us (per frame; the core is the
// wheel rays, suspension and tyres of Bullet's vehicle update alone), ratio_frame_over_physics
// (the frame over Bullet's step plus the vehicle update), ratio_frame_over_bullet_and_rays (the
// frame over Bullet's step plus the vehicle core) and ratio_nonbullet_share (the part of the
// frame that is neither Bullet's step nor the vehicle update), glue_us and ratio_glue_share (the
// engine's physics step beyond Bullet's step and the vehicle update: syncing transforms in and
// out, gathering and delivering events; per frame, and as a share of the frame).
// BM_CheckpointLevelFrame/N drives checkpoint level N (1 to 20) the same way;
// BM_CheckpointLevelFrameDrawn/N (levels 1, 12, 19) with the engine's drawing on over a
// back-end that draws nothing, so that what is posed as it is drawn is paid for. BM_LevelIdleCoins,
// BM_LevelIdleBoxes and BM_LevelIdleBehaviours grow the level's idle coins (trigger colliders),
// solid boxes (static colliders) and props with a behaviour from 21 to 840 and report
// ratio_840_over_21 of the frame, measured in one run.
//
// The ghost's share: BM_GhostFrame (its per-frame step alone) and the driving frame with a
// ghost of the level's own finished run beside the car (BM_LevelFrameDrivingWithGhost).
//
//   stuntcar_bench --benchmark_filter='LevelFrameDriving$|Ghost' --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/game_session.h"
#include "engine/behaviour.h"
#include "engine/physics.h"
#include "game/ads/AdmobAppOpen.h"
#include "game/ads/remotevaluehandlerbytimer.h"
#include "game/level/GamePlay.h"
#include "game/replay/GhostCar.h"
#include "game/replay/ReplayRecorder.h"
#include "game/track/autopilot.h"
#include "game/track/box_kit.h"

namespace {

constexpr float kDt = bench::kFrameDt;

// The game driving a checkpoint level (level 12 unless told) with the autopilot.
struct LevelRun : bench::GameSession {
  const char* level = "level12";
  bool drawn = false;  ///< the engine's drawing on (see level_frame)

  bool start() {
    if (!enter_level({"play", "select", "checkpoint", level})) return false;
    eng->set_rendering_enabled(drawn);
    frames(1);
    game::set_autopilot(*eng, true);
    frames(180);  // up to speed
    return driving();
  }

  bool driving() const {
    GamePlay* gp = GamePlay::Instance.get();
    return gp && !gp->finishStarted && !eng->scene_load_pending() && eng->active_scene_index() == 1;
  }

  void restart() {
    if (GamePlay* gp = GamePlay::Instance.get()) gp->Restart();
    frames(181);
  }
};

// Wall time of driving frames and the physics time inside them, summed over the frames measured.
// A frame is steady when no trigger or collision event was delivered in it or in the two
// before (the game answers an event over a frame or two: messages, sequences, components
// starting). Steady frames must not allocate; event frames are counted apart.
struct FrameClock {
  using Clock = std::chrono::steady_clock;
  long frames = 0;
  long allocations = 0;        ///< in steady frames
  long event_allocations = 0;  ///< in frames with an event or just after one
  int since_event = 3;
  double frame_us = 0.0;
  double bullet_us = 0.0;
  double vehicle_us = 0.0;
  double vehicle_core_us = 0.0;
  double step_us = 0.0;  ///< the engine's whole physics step

  void frame(engine::Engine& eng) {
    const engine::PhysicsWorld::StepTiming before = eng.physics().timing_totals();
    const std::uint64_t events_before = eng.physics().events_delivered();
    const long allocs_before = bench::g_allocations.load(std::memory_order_relaxed);
    bench::g_counting.store(true, std::memory_order_relaxed);
    const Clock::time_point start = Clock::now();
    eng.step_frame(kDt);
    const Clock::time_point end = Clock::now();
    bench::g_counting.store(false, std::memory_order_relaxed);
    const long allocated = bench::g_allocations.load(std::memory_order_relaxed) - allocs_before;
    since_event = eng.physics().events_delivered() != events_before ? 0 : since_event + 1;
    (since_event > 2 ? allocations : event_allocations) += allocated;
    const engine::PhysicsWorld::StepTiming& after = eng.physics().timing_totals();
    frame_us += std::chrono::duration<double, std::micro>(end - start).count();
    bullet_us += after.bullet_us - before.bullet_us;
    vehicle_us += after.vehicle_us - before.vehicle_us;
    vehicle_core_us += after.vehicle_core_us - before.vehicle_core_us;
    step_us += after.step_us - before.step_us;
    ++frames;
  }

  double per_frame(double total) const { return frames ? total / double(frames) : 0.0; }

  // The counters, or an error when a steady frame allocated.
  void report(benchmark::State& state) const {
    const double physics = bullet_us + vehicle_us;
    state.counters["frame_us"] = per_frame(frame_us);
    state.counters["bullet_step_us"] = per_frame(bullet_us);
    state.counters["vehicle_us"] = per_frame(vehicle_us);
    state.counters["vehicle_core_us"] = per_frame(vehicle_core_us);
    state.counters["ratio_frame_over_physics"] = physics > 0.0 ? frame_us / physics : 0.0;
    const double narrow = bullet_us + vehicle_core_us;
    state.counters["ratio_frame_over_bullet_and_rays"] = narrow > 0.0 ? frame_us / narrow : 0.0;
    state.counters["ratio_nonbullet_share"] =
        frame_us > 0.0 ? (frame_us - physics) / frame_us : 0.0;
    const double glue = step_us - physics;
    state.counters["glue_us"] = per_frame(glue);
    state.counters["ratio_glue_share"] = frame_us > 0.0 ? glue / frame_us : 0.0;
    state.counters["allocs_per_frame"] = per_frame(double(allocations));
    state.counters["allocs_event_frames"] = double(event_allocations);
    if (allocations > 0)
      state.SkipWithError(
          ("a steady driving frame allocated: " + std::to_string(allocations) + " allocations")
              .c_str());
  }
};

// The same drive with the ghost of a finished run of the level shown beside the car (the bench's
// store is in memory, so the run is handed to the ghost directly instead of through a file).
struct GhostRun : LevelRun {
  replay::Replay best;

  bool start() {
    if (!enter_level({"play", "select", "checkpoint", "level12"})) return false;
    frames(1);
    game::set_autopilot(*eng, true);
    for (int i = 0; i < 120 * 60 && ReplayRecorder::recording(); ++i) frames(1);
    best = ReplayRecorder::current_run();
    if (best.poses.empty()) return false;
    restart();
    return show_ghost() && driving();
  }

  GhostCar* show_ghost() {
    GhostCar* ghost = eng->find_object_of_type<GhostCar>(true);
    if (ghost) ghost->show(best);
    return ghost && ghost->game_object().active_in_hierarchy() ? ghost : nullptr;
  }
};

// `with_sandboxes` false runs the same drive on the null services: the difference between the
// two is what the ad layer (the sandbox SDKs ticking and answering, the ad components reacting)
// costs a driving frame.
// `drawn` turns the engine's drawing on over the headless back-end, which draws nothing: the
// frame then also culls every camera's renderers, poses what is in view (flames, coins,
// scrolling textures) and renders the reflection of a mirror in view, as a windowed frame does
// before the GL work.
void level_frame(benchmark::State& state, bool with_sandboxes, const char* level,
                 bool drawn = false) {
  LevelRun run;
  run.with_sandboxes = with_sandboxes;
  run.level = level;
  run.drawn = drawn;
  if (!run.start()) {
    state.SkipWithError("the level did not start");
    return;
  }
  FrameClock clock;
  for (auto _ : state) {
    if (!run.driving()) {
      state.PauseTiming();
      run.restart();
      state.ResumeTiming();
    }
    clock.frame(*run.eng);
  }
  clock.report(state);
}
void BM_LevelFrameDriving(benchmark::State& state) { level_frame(state, true, "level12"); }
void BM_Level1FrameDriving(benchmark::State& state) { level_frame(state, true, "level1"); }
void BM_LevelFrameDrivingNullServices(benchmark::State& state) {
  level_frame(state, false, "level12");
}
BENCHMARK(BM_LevelFrameDriving)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Level1FrameDriving)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_LevelFrameDrivingNullServices)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Every checkpoint level by its number: the busy ones (many hazards, effects, long routes) are
// where the frame costs most beside the physics.
void BM_CheckpointLevelFrame(benchmark::State& state) {
  const std::string level = "level" + std::to_string(state.range(0));
  level_frame(state, true, level.c_str());
}
BENCHMARK(BM_CheckpointLevelFrame)->DenseRange(1, 20)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The same drive of checkpoint level N with the engine's drawing on (see `drawn` above).
void BM_CheckpointLevelFrameDrawn(benchmark::State& state) {
  const std::string level = "level" + std::to_string(state.range(0));
  level_frame(state, true, level.c_str(), true);
}
BENCHMARK(BM_CheckpointLevelFrameDrawn)
    ->Arg(1)
    ->Arg(12)
    ->Arg(19)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

// Flat cost: the level with 21 idle things added and with 840, both driven the same number of
// frames in this run, far from the track where the car never reaches them. The frame must cost
// about the same: per step the engine does work for what changed, not for what exists. Things:
// coins (trigger colliders with their renderer, tagged as the level's coins), solid boxes
// (static colliders with their renderer) and props carrying a behaviour of their own that
// waits for something to happen (a component with no per-frame work).
enum class Idle { Coins, Boxes, Behaviours };

class IdleProp final : public engine::Behaviour {};

// The level driven for `frames` with `extra` idle things added; the frames' clock.
bool idle_drive(Idle kind, int extra, int frames, FrameClock& clock, std::string& error) {
  LevelRun run;
  if (!run.start()) {
    error = "the level did not start";
    return false;
  }
  engine::GameObject* first = run.eng->find_with_tag("coin");
  engine::GameObject* coins = first ? first->parent() : nullptr;
  if (!coins) {
    error = "the level has no coins";
    return false;
  }
  const auto material = game::kit::make_material("IdleThing", {1.f, 0.85f, 0.2f, 1.f});
  for (int i = 0; i < extra; ++i) {
    const glm::vec3 at{-2000.f + 3.f * float(i % 40), 1.2f, -2000.f + 3.f * float(i / 40)};
    const auto box_kind = kind == Idle::Coins   ? game::kit::BoxKind::Trigger
                          : kind == Idle::Boxes ? game::kit::BoxKind::Solid
                                                : game::kit::BoxKind::Visual;
    engine::GameObject& o = game::kit::make_box(*run.eng, coins, "Idle" + std::to_string(i), at,
                                                {1.2f, 1.2f, 0.3f}, material, box_kind);
    if (kind == Idle::Coins) o.set_tag("coin");
    if (kind == Idle::Behaviours) o.add_component<IdleProp>();
  }
  run.frames(2);
  for (int f = 0; f < frames; ++f) {
    if (!run.driving()) run.restart();
    clock.frame(*run.eng);
  }
  return true;
}

void idle_things(benchmark::State& state, Idle kind) {
  constexpr int kCounts[2] = {21, 840};
  constexpr int kFrames = 4000;
  // Five rounds in turn, the fastest of each kept: a drive is a few tens of milliseconds, so a
  // load spike on a shared machine can slow a whole drive, not the level.
  constexpr int kRounds = 5;
  FrameClock best[2];
  std::string error;
  for (int round = 0; round < kRounds; ++round)
    for (int k = 0; k < 2; ++k) {
      FrameClock clock;
      if (!idle_drive(kind, kCounts[k], kFrames, clock, error)) {
        state.SkipWithError(error.c_str());
        return;
      }
      if (round == 0 || clock.frame_us < best[k].frame_us) best[k] = clock;
    }
  for (auto _ : state) {
  }
  // Either drive allocating fails the benchmark.
  FrameClock both = best[1];
  both.allocations += best[0].allocations;
  both.event_allocations += best[0].event_allocations;
  both.report(state);
  const double f21 = best[0].per_frame(best[0].frame_us);
  const double f840 = best[1].per_frame(best[1].frame_us);
  state.counters["frame_21_us"] = f21;
  state.counters["frame_840_us"] = f840;
  // How much of the growth is Bullet's own step (its per-object loops).
  state.counters["bullet_step_21_us"] = best[0].per_frame(best[0].bullet_us);
  state.counters["bullet_step_840_us"] = best[1].per_frame(best[1].bullet_us);
  state.counters["ratio_840_over_21"] = f21 > 0.0 ? f840 / f21 : 0.0;
}
void BM_LevelIdleCoins(benchmark::State& state) { idle_things(state, Idle::Coins); }
void BM_LevelIdleBoxes(benchmark::State& state) { idle_things(state, Idle::Boxes); }
void BM_LevelIdleBehaviours(benchmark::State& state) { idle_things(state, Idle::Behaviours); }
BENCHMARK(BM_LevelIdleCoins)->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK(BM_LevelIdleBoxes)->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK(BM_LevelIdleBehaviours)->Unit(benchmark::kMicrosecond)->Iterations(1);

// The ad layer's own share of a driving frame, in the same running level: the sandbox SDKs'
// per-frame tick and the Update of every ad component the level keeps alive (the app-open
// owner, the interstitial timer), called as the engine calls them once a frame.
void BM_AdLayerFrame(benchmark::State& state) {
  LevelRun run;
  if (!run.start()) {
    state.SkipWithError("the level did not start");
    return;
  }
  std::vector<engine::Behaviour*> parts;
  std::vector<AdmobAppOpen*> app_open;
  std::vector<remotevaluehandlerbytimer*> timers;
  run.eng->find_objects_of_type<AdmobAppOpen>(app_open);
  run.eng->find_objects_of_type<remotevaluehandlerbytimer>(timers);
  parts.insert(parts.end(), app_open.begin(), app_open.end());
  parts.insert(parts.end(), timers.begin(), timers.end());
  if (app_open.empty() || timers.empty()) {
    state.SkipWithError("the level has no ad components");
    return;
  }
  for (auto _ : state) {
    run.sandboxes->tick();
    for (engine::Behaviour* b : parts) b->Update();
  }
  state.counters["components"] = static_cast<double>(parts.size());
}
BENCHMARK(BM_AdLayerFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_LevelFrameDrivingWithGhost(benchmark::State& state) {
  GhostRun run;
  if (!run.start()) {
    state.SkipWithError("no ghost to show");
    return;
  }
  for (auto _ : state) {
    if (!run.driving()) {
      state.PauseTiming();
      run.restart();
      run.show_ghost();
      state.ResumeTiming();
    }
    run.eng->step_frame(kDt);
  }
}
BENCHMARK(BM_LevelFrameDrivingWithGhost)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The ghost's own per-frame step (its pose from the run's step count), in the running level.
void BM_GhostFrame(benchmark::State& state) {
  GhostRun run;
  GhostCar* ghost = run.start() ? run.show_ghost() : nullptr;
  if (!ghost) {
    state.SkipWithError("no ghost to show");
    return;
  }
  for (auto _ : state) ghost->LateUpdate();
  state.counters["poses"] = static_cast<double>(run.best.poses.size());
}
BENCHMARK(BM_GhostFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Bullet alone, on the world of the same running level (the car coasts meanwhile).
void BM_LevelBulletStep(benchmark::State& state) {
  LevelRun run;
  if (!run.start()) {
    state.SkipWithError("the level did not start");
    return;
  }
  btDiscreteDynamicsWorld* world = run.eng->physics().bullet_world();
  int steps = 0;
  for (auto _ : state) {
    world->stepSimulation(kDt, 1, kDt);
    if (++steps % 300 == 0) {
      // Keep the car on the track: back to driving through the game for a moment.
      state.PauseTiming();
      if (!run.driving()) run.restart();
      run.frames(30);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_LevelBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
