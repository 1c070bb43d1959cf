// Desktop rendering cost under the machine's GL (llvmpipe under Xvfb here): a clear-and-swap
// loop beside level 1 with a mirror in view, heap allocations per steady frame inside the
// renderer and interface drawing, and the start-up time to the first menu frame.
// Needs a display (DISPLAY set, e.g. Xvfb); without one every benchmark reports an error.
#if defined(STUNTCAR_BENCH_DESKTOP)

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include "app/desktop/desktop_window.h"
#include "app/runner/game_binding.h"
#include "app/runner/hooks.h"
#include "app/runner/session.h"
#include "bench/alloc_counter.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/render_backend.h"
#include "game/fx/Sheesha.h"

// Allocations are counted by the bench executable's replacement operator new.
using bench::g_allocations;
using bench::g_counting;

namespace {

/// Passes everything to the GL renderer and counts the allocations made inside it.
class CountingBackend final : public engine::RenderBackend {
 public:
  explicit CountingBackend(desktop::GlRenderer& inner) : inner_(inner) {}
  glm::ivec2 screen_size() const override { return inner_.screen_size(); }
  void begin_frame() override {
    counted([&] { inner_.begin_frame(); });
  }
  void draw_camera(const engine::Camera& c, const std::vector<engine::DrawItem>& items,
                   const std::vector<engine::Light*>& lights,
                   const engine::RenderSettings& s) override {
    counted([&] { inner_.draw_camera(c, items, lights, s); });
  }
  void end_frame() override {
    counted([&] { inner_.end_frame(); });
  }
  void release_texture(const engine::Texture& t) override { inner_.release_texture(t); }
  long allocations = 0;

 private:
  template <class F>
  void counted(F&& f) {
    const long before = g_allocations.load();
    g_counting = true;
    f();
    g_counting = false;
    allocations += g_allocations.load() - before;
  }
  desktop::GlRenderer& inner_;
};

struct Rig {
  desktop::DesktopWindow window;
  engine::MemorySaveStore store;
  std::unique_ptr<runner::Session> session;
  std::unique_ptr<CountingBackend> counting;
  std::string error;
  double startup_ms = 0;
  bool in_level = false;

  bool open() {
    const auto t0 = std::chrono::steady_clock::now();
    if (!window.open(error)) return false;
    window.set_vsync(false);
    runner::SessionOptions opts;
    opts.seed = 1;
    opts.frontend = &window;
    session = std::make_unique<runner::Session>(runner::game_binding(), store, opts);
    session->launch();
    session->step();
    startup_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) session->step();
  }

  // Menu to level 1, driving on the autopilot, with a mirror wall ahead of the camera.
  bool enter_level() {
    if (in_level) return true;
    engine::Engine& e = session->engine();
    const auto& b = session->binding();
    for (const char* word : {"play", "select", "checkpoint", "level1"}) {
      b.menu_selection(e, word);
      frames(30);
    }
    for (int i = 0; i < 900 && session->engine().active_scene_index() != 1; ++i) frames(1);
    if (session->engine().active_scene_index() != 1) {
      error = "level 1 did not load";
      return false;
    }
    frames(400);  // the loading overlay and the start of the level
    engine::Engine& le = session->engine();
    if (const auto& hook = runner::autopilot_hook()) hook(le, true);
    engine::Camera* cam = nullptr;
    std::vector<engine::Camera*> cams;
    le.find_objects_of_type<engine::Camera>(cams);
    for (engine::Camera* c : cams)
      if (c->enabled() && !c->target_texture) cam = c;
    if (!cam) {
      error = "no screen camera in the level";
      return false;
    }
    glm::vec3 fwd = cam->transform().forward();
    fwd.y = 0.f;
    fwd = glm::length(fwd) > 1e-3f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
    auto& wall = le.create_object("BenchMirror");
    wall.transform().set_position(cam->transform().position() + fwd * 14.f);
    wall.transform().set_rotation(glm::rotation(glm::vec3(0, 1, 0), -fwd));
    wall.transform().set_local_scale({10.f, 1.f, 6.f});
    auto& r = wall.add_component<engine::MeshRenderer>();
    r.mesh = engine::plane_mesh();
    auto mat = std::make_shared<engine::Material>("Mirror");
    mat->declare_texture("_ReflectionTex");
    r.shared_materials.push_back(mat);
    wall.add_component<Sheesha>();
    frames(30);
    counting = std::make_unique<CountingBackend>(*window.renderer());
    le.set_render_backend(counting.get());
    in_level = true;
    return true;
  }
};

Rig& rig() {
  static Rig r;
  static bool opened = r.open();
  (void)opened;
  return r;
}

void BM_ClearAndSwap(benchmark::State& state) {
  Rig& r = rig();
  if (!r.session) {
    state.SkipWithError(("no window: " + r.error).c_str());
    return;
  }
  engine::Engine& e = r.session->engine();
  for (auto _ : state) {
    r.window.renderer()->begin_frame();
    r.window.present(e);
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["startup_to_menu_ms"] = r.startup_ms;
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_LevelWithMirror(benchmark::State& state) {
  Rig& r = rig();
  if (!r.session || !r.enter_level()) {
    state.SkipWithError(("cannot play level 1: " + r.error).c_str());
    return;
  }
  r.frames(60);  // warm: every mesh and target uploaded
  r.counting->allocations = 0;
  const int before_draws = r.window.renderer()->last_frame().texture_draws;
  (void)before_draws;
  long frames = 0;
  for (auto _ : state) {
    r.session->step();
    ++frames;
  }
  const auto& last = r.window.renderer()->last_frame();
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["render_allocs_per_frame"] =
      frames ? static_cast<double>(r.counting->allocations) / frames : 0.0;
  state.counters["mirror_passes"] = last.texture_draws;
  state.counters["mesh_draws"] = last.mesh_draws;
}
BENCHMARK(BM_LevelWithMirror)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

}  // namespace

#endif
