// Cost of engine frames: an idle scene of about 2 000 objects and 500 behaviours, with and
// without the render walk, and the cost of starting a short delayed sequence.
#include <benchmark/benchmark.h>

#include "engine/behaviour.h"
#include "engine/coroutine.h"
#include "engine/engine.h"
#include "engine/render.h"

namespace {

// A typical game behaviour that does a little work every frame.
class Idler : public engine::Behaviour {
 public:
  float t = 0.f;
  void Update() override { t += engine().time().delta_time(); }
};

class Waiter : public engine::Behaviour {};

engine::Task wait_then_end(float s) { co_await engine::wait_for_seconds(s); }

// 100 roots × (1 + 19 descendants in a two-level tree) = 2 000 objects; every fourth object
// carries an Idler (500), every object a renderer, plus one camera and one light.
void build_scene(engine::Engine& e) {
  e.register_scene(1, [&e](engine::Scene&) {
    int n = 0;
    for (int r = 0; r < 100; ++r) {
      engine::GameObject& root = e.create_object("Root");
      auto decorate = [&](engine::GameObject& o) {
        o.add_component<engine::MeshRenderer>().mesh = engine::cube_mesh();
        if (n++ % 4 == 0) o.add_component<Idler>();
      };
      decorate(root);
      for (int g = 0; g < 3; ++g) {
        engine::GameObject& group = e.create_object("Group", &root);
        decorate(group);
        for (int l = 0; l < 5; ++l) decorate(e.create_object("Leaf", &group));
      }
      decorate(e.create_object("Extra", &root));
    }
    e.create_object("Camera").add_component<engine::Camera>();
    e.create_object("Sun").add_component<engine::Light>();
  });
  e.load_scene_now(1);
  for (int i = 0; i < 5; ++i) e.step_frame(1.f / 60.f);
}

void BM_IdleFrame(benchmark::State& state) {
  engine::Engine e;
  build_scene(e);
  e.set_rendering_enabled(state.range(0) != 0);
  std::vector<Idler*> idlers;
  e.find_objects_of_type(idlers);
  for (auto _ : state) e.step_frame(1.f / 60.f);
  state.counters["behaviours"] = static_cast<double>(idlers.size());
}
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(1)->ArgNames({"render"})->Unit(benchmark::kMicrosecond);

void BM_StartSequence(benchmark::State& state) {
  engine::Engine e;
  auto& w = e.create_object("W").add_component<Waiter>();
  for (auto _ : state) {
    engine::CoroutineId id = w.start_coroutine(wait_then_end(1.f));
    w.stop_coroutine(id);
  }
}
BENCHMARK(BM_StartSequence);

}  // namespace
