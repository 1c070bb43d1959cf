// Desktop rendering cost under the machine's GL (llvmpipe under Xvfb here), as frames per second
// of each screen beside a bare clear-and-swap loop in the same window, measured right after the
// screen so that both see the same machine load. Counters named ratio_fps_* are the screen's
// frame rate over clear-and-swap's; render_allocs_per_frame counts heap allocations inside the
// renderer and interface drawing during the measured frames (the run fails when it is not 0).
// With STUNTCAR_BENCH_SHOTS=DIR each screen leaves one frame there as NAME.png.
// Needs a display (DISPLAY set, e.g. Xvfb); without one every benchmark reports an error.
#if defined(STUNTCAR_BENCH_DESKTOP)

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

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
#include "game/fx/fx_setup.h"

// Allocations are counted by the bench executable's replacement operator new.
using bench::g_allocations;
using bench::g_counting;

namespace {

using Clock = std::chrono::steady_clock;

// Frames measured per screen, and as many clear-and-swap frames right after.
constexpr int kFrames = 480;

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
    ++camera_draws;
    if (c.target_texture) ++texture_draws;
    counted([&] { inner_.draw_camera(c, items, lights, s); });
  }
  void end_frame() override {
    counted([&] { inner_.end_frame(); });
    const desktop::GlRenderer::FrameStats& f = inner_.last_frame();
    draws += f.mesh_draws;
    triangles += f.triangles;
    vertices += f.vertices;
  }
  void release_texture(const engine::Texture& t) override { inner_.release_texture(t); }
  long allocations = 0;
  long camera_draws = 0;
  long texture_draws = 0;
  long draws = 0;  ///< mesh draws, every camera of the frame
  long triangles = 0;
  long vertices = 0;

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

enum class Screen { None, Menu, Showroom, Level };

struct Rig {
  desktop::DesktopWindow window;
  engine::MemorySaveStore store;
  std::unique_ptr<runner::Session> session;
  std::unique_ptr<CountingBackend> counting;
  std::string error;
  double startup_ms = 0;
  Screen screen = Screen::None;
  engine::Handle<engine::GameObject> pad;
  std::vector<engine::Handle<engine::GameObject>> behind;  ///< mirrors behind the camera

  bool open() {
    const auto t0 = Clock::now();
    if (!window.open(error)) return false;
    window.set_vsync(false);
    runner::SessionOptions opts;
    opts.seed = 1;
    opts.frontend = &window;
    session = std::make_unique<runner::Session>(runner::game_binding(), store, opts);
    session->launch();
    session->step();
    startup_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return true;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) session->step();
  }

  bool menu(const char* word) {
    if (session->binding().menu_selection(session->engine(), word)) return true;
    error = std::string("menu ") + word + " not taken";
    return false;
  }

  // The main menu with the agreement answered and the start's app-open ad closed.
  bool enter_menu() {
    if (screen == Screen::Menu) return true;
    if (screen != Screen::None) {
      error = "the menu is measured first";
      return false;
    }
    if (!menu("agree")) return false;
    const auto& b = session->binding();
    for (int i = 0; i < 600 && b.sdk_calls(session->ledger(), "appopen", "show") < 1; ++i)
      frames(1);
    frames(2);
    std::string err;
    if (!b.sdk_steer(session->sandboxes(), "appopen", "close", {}, err)) {
      error = "the start's app-open ad did not close: " + err;
      return false;
    }
    frames(60);
    screen = Screen::Menu;
    return true;
  }

  bool enter_showroom() {
    if (screen == Screen::Showroom) return true;
    if (!enter_menu() || !menu("play")) return false;
    frames(90);
    screen = Screen::Showroom;
    return true;
  }

  engine::Camera* screen_camera() {
    std::vector<engine::Camera*> cams;
    session->engine().find_objects_of_type<engine::Camera>(cams);
    for (engine::Camera* c : cams)
      if (c->is_active_and_enabled() && !c->target_texture) return c;
    return nullptr;
  }

  // Level 1 at its start, the car standing: the chase camera looks at the mirror pad ahead.
  bool enter_level() {
    if (screen == Screen::Level) return true;
    if (!enter_showroom()) return false;
    for (const char* word : {"select", "checkpoint", "level1"}) {
      if (!menu(word)) return false;
      frames(60);
    }
    for (int i = 0; i < 900 && session->engine().active_scene_index() != 1; ++i) frames(1);
    if (session->engine().active_scene_index() != 1) {
      error = "level 1 did not load";
      return false;
    }
    frames(400);  // the loading overlay and the start of the level
    engine::Engine& le = session->engine();
    std::vector<Sheesha*> mirrors;
    le.find_objects_of_type<Sheesha>(mirrors);
    for (Sheesha* m : mirrors)
      if (m->game_object().name() == "MirrorPad")
        pad = engine::Handle<engine::GameObject>(m->game_object());
    engine::Camera* cam = screen_camera();
    if (!pad || !cam) {
      error = pad ? "no screen camera in the level" : "level 1 has no mirror pad";
      return false;
    }
    // Three mirrors behind the camera, facing it, switched on only for their own screen.
    const glm::vec3 back = -cam->transform().forward();
    for (int i = 0; i < 3; ++i) {
      const glm::vec3 at =
          cam->transform().position() + back * (12.f + 6.f * static_cast<float>(i));
      engine::GameObject& m = fx::add_mirror(le, nullptr, "BehindMirror" + std::to_string(i), at,
                                             {8.f, 8.f}, {1.f, 1.f, 1.f, 1.f}, -back);
      m.set_active(false);
      behind.emplace_back(m);
    }
    frames(30);
    screen = Screen::Level;
    return true;
  }

  void set_mirrors(bool pad_on, bool behind_on) {
    pad->set_active(pad_on);
    for (auto& m : behind) m->set_active(behind_on);
  }
};

Rig& rig() {
  static Rig r;
  static bool opened = r.open();
  (void)opened;
  return r;
}

// The reference frames, drawn by the window itself: bare = the window cleared and swapped;
// copied = a full-size off-screen frame cleared, copied to the window and swapped (the frame
// path every screen took before frames went straight into the window, and the reference the
// frame-rate targets were set against).
void reference_frame(Rig& r, bool copied) { r.window.clear_and_swap(copied); }

// Steps the game kFrames times with the renderer's allocations counted, interleaved in short
// runs with as many frames of each reference, so that all three see the same machine load.
void measure_screen(benchmark::State& state, Rig& r, const char* name) {
  engine::Engine& e = r.session->engine();
  r.frames(60);  // warm: every mesh and target uploaded
  r.counting = std::make_unique<CountingBackend>(*r.window.renderer());
  e.set_render_backend(r.counting.get());
  constexpr int kRun = 8;
  double screen_s = 0, bare_s = 0, copied_s = 0;
  long frames = 0;
  for (auto _ : state) {
    for (int done = 0; done < kFrames; done += kRun) {
      auto t0 = Clock::now();
      for (int i = 0; i < kRun; ++i) r.session->step();
      auto t1 = Clock::now();
      screen_s += std::chrono::duration<double>(t1 - t0).count();
      e.set_render_backend(r.window.renderer());
      for (int i = 0; i < kRun; ++i) reference_frame(r, false);
      auto t2 = Clock::now();
      bare_s += std::chrono::duration<double>(t2 - t1).count();
      for (int i = 0; i < kRun; ++i) reference_frame(r, true);
      copied_s += std::chrono::duration<double>(Clock::now() - t2).count();
      e.set_render_backend(r.counting.get());
      frames += kRun;
    }
  }
  e.set_render_backend(r.window.renderer());
  // What was measured, for a look: STUNTCAR_BENCH_SHOTS=DIR keeps one frame of each screen.
  if (const char* dir = std::getenv("STUNTCAR_BENCH_SHOTS")) {
    std::string err;
    r.window.expect_screenshot();
    r.session->step();
    if (!r.window.screenshot(std::string(dir) + "/" + name + ".png", err))
      state.SkipWithError(("screenshot: " + err).c_str());
  }
  const double fps = frames / screen_s;
  const double bare_fps = frames / bare_s;
  const double copied_fps = frames / copied_s;
  const double per_frame = frames ? 1.0 / static_cast<double>(frames) : 0.0;
  state.counters["fps"] = fps;
  state.counters["clear_and_swap_fps"] = copied_fps;
  state.counters["bare_clear_and_swap_fps"] = bare_fps;
  state.counters[std::string("ratio_fps_") + name] = fps / copied_fps;
  state.counters[std::string("bare_ratio_fps_") + name] = fps / bare_fps;
  state.counters["mirror_passes"] = static_cast<double>(r.counting->texture_draws) * per_frame;
  state.counters["mesh_draws"] = r.window.renderer()->last_frame().mesh_draws;
  state.counters["draws_per_frame"] = static_cast<double>(r.counting->draws) * per_frame;
  state.counters["triangles_per_frame"] = static_cast<double>(r.counting->triangles) * per_frame;
  state.counters["vertices_per_frame"] = static_cast<double>(r.counting->vertices) * per_frame;
  state.counters["render_allocs_per_frame"] =
      static_cast<double>(r.counting->allocations) * per_frame;
  if (r.counting->allocations != 0)
    state.SkipWithError(("the renderer allocated " + std::to_string(r.counting->allocations) +
                         " times in steady frames")
                            .c_str());
}

bool ready(benchmark::State& state, Rig& r, bool (Rig::*enter)()) {
  if (!r.session) {
    state.SkipWithError(("no window: " + r.error).c_str());
    return false;
  }
  if (!(r.*enter)()) {
    state.SkipWithError(("cannot reach the screen: " + r.error).c_str());
    return false;
  }
  return true;
}

void BM_ClearAndSwap(benchmark::State& state) {
  Rig& r = rig();
  if (!r.session) {
    state.SkipWithError(("no window: " + r.error).c_str());
    return;
  }
  const auto t0 = Clock::now();
  long frames = 0;
  for (auto _ : state) {
    r.window.clear_and_swap();
    ++frames;
  }
  state.counters["fps"] = frames / std::chrono::duration<double>(Clock::now() - t0).count();
  state.counters["startup_to_menu_ms"] = r.startup_ms;
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->Iterations(kFrames)->UseRealTime();

void BM_FpsMenu(benchmark::State& state) {
  Rig& r = rig();
  if (ready(state, r, &Rig::enter_menu)) measure_screen(state, r, "menu");
}
BENCHMARK(BM_FpsMenu)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_FpsShowroom(benchmark::State& state) {
  Rig& r = rig();
  if (ready(state, r, &Rig::enter_showroom)) measure_screen(state, r, "showroom");
}
BENCHMARK(BM_FpsShowroom)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_FpsLevelNoMirror(benchmark::State& state) {
  Rig& r = rig();
  if (!ready(state, r, &Rig::enter_level)) return;
  r.set_mirrors(false, false);
  measure_screen(state, r, "level_no_mirror");
}
BENCHMARK(BM_FpsLevelNoMirror)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_FpsLevelOneMirror(benchmark::State& state) {
  Rig& r = rig();
  if (!ready(state, r, &Rig::enter_level)) return;
  r.set_mirrors(true, false);
  measure_screen(state, r, "level_one_mirror");
}
BENCHMARK(BM_FpsLevelOneMirror)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The level without its pad but with three mirrors behind the camera: should match the level
// without a mirror, with no reflection pass.
void BM_FpsLevelMirrorsBehind(benchmark::State& state) {
  Rig& r = rig();
  if (!ready(state, r, &Rig::enter_level)) return;
  r.set_mirrors(false, true);
  measure_screen(state, r, "level_mirrors_behind");
}
BENCHMARK(BM_FpsLevelMirrorsBehind)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

#endif
