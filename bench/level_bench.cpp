// Cost of one level frame while the autopilot drives checkpoint level 12 through the whole game
// (headless, rendering off) against Bullet's own stepSimulation of the same world in the same
// run, and heap allocations per steady driving frame (counted by a replaced operator new).
//
//   stuntcar_bench --benchmark_filter=Level --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
//
// The ghost's share: BM_GhostFrame (its per-frame step alone) and the driving frame with a
// ghost of the level's own finished run beside the car (BM_LevelFrameDrivingWithGhost).
//
//   stuntcar_bench --benchmark_filter='LevelFrameDriving$|Ghost' --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/game_session.h"
#include "engine/physics.h"
#include "game/ads/AdmobAppOpen.h"
#include "game/ads/remotevaluehandlerbytimer.h"
#include "game/level/GamePlay.h"
#include "game/replay/GhostCar.h"
#include "game/replay/ReplayRecorder.h"
#include "game/track/autopilot.h"

namespace {

std::atomic<bool> g_level_counting{false};
std::atomic<long> g_level_allocations{0};

}  // namespace

// The desktop render bench, when it is built into the same executable, replaces operator new
// itself; then this bench reports no allocation count.
#if !defined(STUNTCAR_BENCH_DESKTOP)
#define LEVEL_BENCH_COUNTS 1
void* operator new(std::size_t n) {
  if (g_level_counting.load(std::memory_order_relaxed)) g_level_allocations.fetch_add(1);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

constexpr float kDt = bench::kFrameDt;

// The game driving checkpoint level 12 with the autopilot.
struct LevelRun : bench::GameSession {
  bool start() {
    if (!enter_level({"play", "select", "checkpoint", "level12"})) return false;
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
void level_frame(benchmark::State& state, bool with_sandboxes) {
  LevelRun run;
  run.with_sandboxes = with_sandboxes;
  if (!run.start()) {
    state.SkipWithError("the level did not start");
    return;
  }
  long frames = 0;
  long allocations = 0;
  for (auto _ : state) {
    if (!run.driving()) {
      state.PauseTiming();
      run.restart();
      state.ResumeTiming();
    }
    const long before = g_level_allocations.load(std::memory_order_relaxed);
    g_level_counting.store(true, std::memory_order_relaxed);
    run.eng->step_frame(kDt);
    g_level_counting.store(false, std::memory_order_relaxed);
    allocations += g_level_allocations.load(std::memory_order_relaxed) - before;
    ++frames;
  }
#if defined(LEVEL_BENCH_COUNTS)
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
#else
  (void)allocations;
#endif
}
void BM_LevelFrameDriving(benchmark::State& state) { level_frame(state, true); }
void BM_LevelFrameDrivingNullServices(benchmark::State& state) { level_frame(state, false); }
BENCHMARK(BM_LevelFrameDriving)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_LevelFrameDrivingNullServices)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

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
