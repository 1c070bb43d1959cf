// Cost of one idle level-scene frame (checkpoint level 1 loaded, the car standing, rendering
// off) and of a reload of the level scene (the deferred load plus the frame that performs it:
// destroying the old scene, building the new one, Awake/OnEnable/Start of everything).
//
//   stuntcar_bench --benchmark_filter='IdleLevelFrame|LevelSceneReload'
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "engine/save_store.h"
#include "game/game.h"

namespace {

constexpr float kDt = 1.f / 60.f;

// The game on an in-memory store, waiting in checkpoint level 1.
struct IdleLevel {
  engine::MemorySaveStore store;
  std::unique_ptr<engine::Engine> eng;

  bool start() {
    game::reset_process_state();
    eng = std::make_unique<engine::Engine>();
    eng->set_prefs(&store);
    store.set_int("uiTutorialShown", 1);
    game::install(*eng);
    eng->set_rendering_enabled(false);
    eng->step_frame(kDt);
    for (const char* w : {"play", "select", "checkpoint", "level1"})
      if (!game::menu_selection(*eng, w)) return false;
    for (int i = 0; i < 600 && eng->active_scene_index() != 1; ++i) eng->step_frame(kDt);
    // Let the car settle on the road so the frame measured is a steady one.
    for (int i = 0; i < 120; ++i) eng->step_frame(kDt);
    return eng->active_scene_index() == 1;
  }

  ~IdleLevel() {
    eng.reset();
    game::reset_process_state();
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
