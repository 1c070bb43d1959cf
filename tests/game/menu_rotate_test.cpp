// The showroom turntable: half a turn over two seconds from where it stands, then still.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/menu/RotateCar.h"

namespace {

// Builds a one-object scene whose RotateCar is switched on or off, steps it at 60 frames a second
// and compares headings. The store is declared before the engine and so outlives it. Headings are
// compared through delta(), because plain subtraction breaks where the angle wraps.
class Turntable : public ::testing::Test {
 protected:
  void build(float heading, bool turn) {
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&prefs_);
    engine_->register_scene(0, [this, heading, turn](engine::Scene&) {
      engine::GameObject& o = engine_->create_object("Turntable");
      o.transform().set_euler_angles({0.f, heading, 0.f});
      o.add_component<RotateCar>().isBool = turn;
      table_ = o;
    });
    engine_->load_scene_now(0);
  }
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.f + 0.5f); ++i)
      engine_->step_frame(1.f / 60.f);
  }
  float heading() { return table_->transform().euler_angles().y; }
  // Difference of two headings in degrees, in (-180, 180].
  static float delta(float a, float b) {
    // fmod keeps the sign of its first operand, so one correction either way is enough: delta(10,
    // 350) starts at -340 and becomes 20.
    float d = std::fmod(a - b, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
  }

  engine::MemorySaveStore prefs_;
  std::unique_ptr<engine::Engine> engine_;
  engine::Handle<engine::GameObject> table_;
};

TEST_F(Turntable, TurnsHalfATurnFromItsOwnHeading) {
  for (const float start : {0.f, 90.f, 250.f}) {
    SCOPED_TRACE(start);
    build(start, true);
    run(1.f);
    EXPECT_NEAR(std::fabs(delta(heading(), start)), 90.f, 3.f);
    // Brings the total to 2.2 s, just past the two-second turn; fabs accepts either direction.
    run(1.2f);
    EXPECT_NEAR(std::fabs(delta(heading(), start)), 180.f, 0.5f);
    const float held = heading();
    run(1.f);
    EXPECT_NEAR(delta(heading(), held), 0.f, 1e-3f);
  }
}

TEST_F(Turntable, StandsStillWhenNotTurning) {
  build(45.f, false);
  run(1.f);
  EXPECT_NEAR(heading(), 45.f, 1e-3f);
}

TEST_F(Turntable, FollowsGameTime) {
  build(0.f, true);
  engine_->time().set_time_scale(0.f);
  // Frames still run at time scale zero, but the table must not move.
  run(2.f);
  EXPECT_NEAR(delta(heading(), 0.f), 0.f, 1e-3f);
}

}  // namespace
