// A steady frame must not touch the heap: every global allocation is counted while armed.
#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/coroutine.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "tests/support/counting_allocator.h"

using namespace engine;

namespace {

// Builds a scene of 40 roots with five mesh children each, runs a few frames so that start-up work
// is over, then counts heap allocations across 100 more and expects none. One coroutine resumes in
// each counted frame while another stays parked, so both resuming and waiting fall under the
// count.
class Spinner : public Behaviour {
 public:
  int updates = 0, ticks = 0;
  void Update() override {
    ++updates;
    transform().rotate_local({0, 1, 0}, 1.f);
  }
  void FixedUpdate() override {}
  void LateUpdate() override {}
};

Task every_frame(int* ticks) {
  for (;;) {
    co_await next_frame();
    ++*ticks;
  }
}

Task long_wait() { co_await wait_for_seconds(1e6f); }

TEST(SteadyFrameTest, AllocatesNothingOnTheHeap) {
  Engine engine;
  engine.register_scene(1, [&](Scene&) {
    for (int i = 0; i < 40; ++i) {
      GameObject& root = engine.create_object("Root");
      for (int j = 0; j < 5; ++j) {
        GameObject& o = engine.create_object("Node", &root);
        o.add_component<MeshRenderer>().mesh = cube_mesh();
        if (j == 0) o.add_component<Spinner>();
      }
    }
    engine.create_object("Camera").add_component<Camera>();
    engine.create_object("Sun").add_component<Light>();
  });
  engine.load_scene_now(1);
  std::vector<Spinner*> spinners;
  engine.find_objects_of_type(spinners);
  int ticks = 0;
  spinners[0]->start_coroutine(every_frame(&ticks));
  spinners[1]->start_coroutine(long_wait());
  // Start hooks and first-use buffer growth belong to these ten frames, which is why the counter
  // is armed only after them.
  for (int i = 0; i < 10; ++i) engine.step_frame(1.f / 60.f);

  alloc_count::allocations = 0;
  alloc_count::armed = true;
  for (int i = 0; i < 100; ++i) engine.step_frame(1.f / 60.f);
  // Disarmed before the checks, so nothing they allocate is counted.
  alloc_count::armed = false;
  EXPECT_EQ(alloc_count::allocations.load(), 0);
  // Ten warm-up frames plus 100 counted ones.
  EXPECT_EQ(ticks, 110);
  EXPECT_EQ(spinners[0]->updates, 110);
}

}  // namespace
