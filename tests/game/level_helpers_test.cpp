// The small presentation components.
#include "engine/ui.h"
#include "game/level/CarComponents.h"
#include "game/level/MovingArrows.h"
#include "game/level/New.h"
#include "game/level/RotateCheckpoint.h"
#include "game/level/SoundController.h"
#include "game/level/disableme.h"
#include "tests/game/level_fixture.h"

namespace level_test {
namespace {

// Each test calls start(4) before it uses engine_ or looks anything up, then attaches the
// component to an object it creates, or for disableme to the scene's own uiTurorialPanel.
class HelpersTest : public LevelFixture {};

TEST_F(HelpersTest, MovingArrowsShowOneAtATimeInOrder) {
  start(4);
  GameObject& root = engine_->create_object("Arrows");
  auto& arrows = root.add_component<MovingArrows>();
  arrows.speed = 0.5f;
  arrows.one = engine_->create_object("one", &root);
  arrows.two = engine_->create_object("two", &root);
  arrows.three = engine_->create_object("three", &root);
  frames(1);
  // One frame has already run, so t0 is set back by a sixtieth of a second to count from before
  // it.
  const double t0 = engine_->time().time() - 1.f / 60.f;
  const char* expected[] = {"one", "two", "three", "one", "two", "three", "one"};
  // Samples fall mid-slot, a quarter second from either change, so a frame of drift can't matter:
  // step 3 is read at 1.75 s, when the sequence has wrapped round to "one".
  for (int step = 0; step < 7; ++step) {
    while (engine_->time().time() - t0 < 0.5 * step + 0.25) frames(1);
    for (const char* n : {"one", "two", "three"})
      EXPECT_EQ(shown(std::string("Arrows/") + n), std::string(n) == expected[step])
          << step << " " << n;
  }
}

TEST_F(HelpersTest, DisablemeHidesAfterFiveSecondsAndFreezesAtTimeScaleZero) {
  start(4);
  // Hidden beforehand, so that finding the buttons shown later proves the component brought them
  // up.
  find("GamePlayButtons")->set_active(false);
  GameObject& tut = *find("uiTurorialPanel");
  tut.set_active(true);
  auto& d = tut.add_component<disableme>();
  run_game(4.9f);
  EXPECT_TRUE(shown("uiTurorialPanel"));
  // About 0.1 s is left here. Three seconds at scale zero must not use it up, and the 0.15 s that
  // follows must.
  engine_->time().set_time_scale(0.f);
  run_for(3.f);
  EXPECT_NEAR(d.time_left(), 0.1f, 0.03f);
  EXPECT_TRUE(shown("uiTurorialPanel"));
  engine_->time().set_time_scale(1.f);
  run_game(0.15f);
  EXPECT_FALSE(shown("uiTurorialPanel"));
  EXPECT_TRUE(shown("GamePlayButtons"));
  find("GamePlayButtons")->set_active(false);
  tut.set_active(true);  // once in its life
  run_game(1.f);
  EXPECT_TRUE(shown("uiTurorialPanel"));
  EXPECT_FALSE(shown("GamePlayButtons"));
}

TEST_F(HelpersTest, NewHidesItsTimerWhileActiveAndSkipsADestroyedOne) {
  start(4);
  GameObject& timer = engine_->create_object("Timer");
  GameObject& panel = engine_->create_object("Panel");
  // The panel is inactive when the component is added, so the set_active(true) below is its first
  // activation.
  panel.set_active(false);
  panel.add_component<New>().Timer = timer;
  panel.set_active(true);
  EXPECT_FALSE(timer.active_self());
  panel.set_active(false);
  EXPECT_TRUE(timer.active_self());
  panel.set_active(true);
  // The frame after this lets the destroy take effect while New still refers to the timer.
  engine_->destroy(timer);
  frames(1);
  panel.set_active(false);  // nothing to show: no crash
  EXPECT_EQ(find("Timer"), nullptr);
}

TEST_F(HelpersTest, SoundControllerPausesAudioWhileShown) {
  start(4);
  GameObject& panel = engine_->create_object("Panel");
  panel.set_active(false);
  panel.add_component<SoundController>();
  panel.set_active(true);
  EXPECT_TRUE(engine_->audio().paused());
  panel.set_active(false);
  EXPECT_FALSE(engine_->audio().paused());
}

TEST_F(HelpersTest, RotateCheckpointSpinsAboutTheFirstSetAxisPerFrame) {
  start(4);
  struct Case {
    bool x, y, z;
    glm::vec3 axis;
  };
  // The first two cases set two flags each: y wins over z, and x wins over y.
  const Case cases[] = {{false, true, true, {0.f, 1.f, 0.f}},
                        {true, true, false, {1.f, 0.f, 0.f}},
                        {false, false, true, {0.f, 0.f, 1.f}}};
  for (const Case& c : cases) {
    GameObject& o = engine_->create_object("Spinner");
    auto& r = o.add_component<RotateCheckpoint>();
    r.rotateSpeed = 3.f;
    r.rotateX = c.x;
    r.rotateY = c.y;
    r.rotateZ = c.z;
    frames(1);  // Start + first Update
    frames(9);
    // Ten frames at 3 degrees each make 30 degrees, so the frame that runs Start must turn the
    // object too.
    const glm::quat expected = glm::angleAxis(glm::radians(30.f), c.axis);
    // A quaternion and its negative are the same rotation, hence the absolute value. One frame
    // missed would leave 3 degrees, a dot of about 0.9997, which the tolerance rejects.
    EXPECT_NEAR(std::fabs(glm::dot(o.transform().rotation(), expected)), 1.f, 1e-4f);
    engine_->destroy(o);
    frames(1);
  }
}

TEST_F(HelpersTest, CarComponentsWithoutDialsOnlyBlinkTheLights) {
  start(4);
  GameObject& car = engine_->create_object("Dash");
  auto& cc = car.add_component<CarComponents>();
  // Only the lights are assigned; the texts and the needle stay unset, and the updates must cope
  // with that.
  cc.frontLightEffects = engine_->create_object("Front", &car);
  cc.brakeEffects = engine_->create_object("Brake", &car);
  frames(1);
  // The checks at about 1.9, 2.1, 4.0 and 4.2 s sit on both sides of the value's turns: it climbs
  // for two seconds, then falls for two, and the lights switch at each turn.
  run_game(1.9f);
  EXPECT_TRUE(shown("Dash/Front"));
  EXPECT_TRUE(shown("Dash/Brake"));
  EXPECT_NEAR(cc.animation_value(), 1.9f, 0.05f);
  run_game(0.2f);
  EXPECT_FALSE(shown("Dash/Front"));
  EXPECT_FALSE(shown("Dash/Brake"));
  run_game(1.9f);
  EXPECT_TRUE(cc.animation_value() < 0.4f);
  EXPECT_FALSE(shown("Dash/Front"));
  run_game(0.2f);
  EXPECT_TRUE(shown("Dash/Front"));
}

TEST_F(HelpersTest, CarComponentsReadOutsFollowTheAnimationValue) {
  start(4);
  GameObject& car = engine_->create_object("Dash");
  auto& cc = car.add_component<CarComponents>();
  cc.txtSpeed = engine_->create_object("Speed", &car).add_component<engine::Text>();
  cc.txtRPM = engine_->create_object("Rpm", &car).add_component<engine::Text>();
  GameObject& needle = engine_->create_object("Needle", &car);
  cc.SpeedNeedle = needle;
  cc.SpeedNeedleRotateRange = {0.f, 90.f};
  cc._NeedleSmoothing = 60.f;  // follows at once
  frames(1);
  run_game(1.5f);
  // Both texts must come from this same value, cut rather than rounded: 1.5195 would read 151 and
  // 1519.
  const float v = cc.animation_value();
  EXPECT_EQ(find("Dash/Speed")->get_component<engine::Text>()->text(),
            std::to_string(static_cast<int>(v * 100.f)));
  EXPECT_EQ(find("Dash/Rpm")->get_component<engine::Text>()->text(),
            std::to_string(static_cast<int>(v * 1000.f)));
  // The value is near 1.5, which unclamped would put the needle at about 135 degrees.
  EXPECT_NEAR(needle.transform().local_euler_angles().z, 90.f, 0.5f);  // clamped at 1
}

}  // namespace
}  // namespace level_test
