// Cost of one idle level-scene frame (checkpoint level 1 loaded, the car standing, rendering
// off) and of a reload of the level scene (the deferred load plus the frame that performs it:
// destroying the old scene, building the new one, Awake/OnEnable/Start of everything).
//
//   stuntcar_bench --benchmark_filter='IdleLevelFrame|LevelSceneReload'
#include <benchmark/benchmark.h>

#include "bench/game_session.h"

namespace {

constexpr float kDt = bench::kFrameDt;

// Waiting in checkpoint level 1, the car settled on the road so the frame measured is a steady one.
struct IdleLevel : bench::GameSession {
  bool start() {
    if (!enter_level({"play", "select", "checkpoint", "level1"})) return false;
    frames(120);
    return eng->active_scene_index() == 1;
  }
};

void BM_IdleLevelFrame(benchmark::State& state) {
  IdleLevel level;
  if (!level.start()) {
    state.SkipWithError("the level scene did not load");
    return;
  }
  for (auto _ : state) level.eng->step_frame(kDt);
}
BENCHMARK(BM_IdleLevelFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LevelSceneReload(benchmark::State& state) {
  IdleLevel level;
  if (!level.start()) {
    state.SkipWithError("the level scene did not load");
    return;
  }
  for (auto _ : state) {
    level.eng->load_scene(1);
    level.eng->step_frame(kDt);
  }
}
BENCHMARK(BM_LevelSceneReload)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
