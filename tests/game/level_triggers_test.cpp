// The player car's triggers and the finish show.
#include <climits>

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "game/level/EndPointsController.h"
#include "tests/game/level_fixture.h"
#include "vehicle/vehicle.h"

namespace level_test {
namespace {

// Feeds tagged colliders and collisions to the player car's handlers in a built level and checks
// the effects on coins, shown objects, the failure flag, the camera and the time scale. Each test
// starts a level before it touches the player, then fires a handler and moves time on with
// run_game or run_for. Delayed effects are pinned by checking just before and just after they are
// due. The scene gets twenty finish anchors on top of the fixture's own objects, because the
// finish camera is placed from them.
class TriggersTest : public LevelFixture {
 protected:
  void build(engine::Scene& scene) override {
    LevelFixture::build(scene);
    engine::Engine& eng = scene.engine();
    GameObject& ep = eng.create_object("EndPointsController");
    auto& reg = ep.add_component<EndPointsController>();
    // Anchors stand 10 apart on x and are stored from index 0, so level n uses entry n - 1: End3
    // is entry 2, at (20, 3, 100).
    for (int i = 0; i < 20; ++i) {
      GameObject& a = eng.create_object("End" + std::to_string(i + 1));
      a.transform().set_position({10.f * static_cast<float>(i), 3.f, 100.f});
      a.transform().set_rotation(engine::quat_from_euler_deg({-25.f, 30.f, 0.f}));
      reg.firstModeLevels.push_back(a);
    }
  }
  int fire_sound_plays() {
    // The lookup is not checked, so the scene must contain a FireSound object with an AudioSource.
    return static_cast<int>(find("FireSound")->get_component<engine::AudioSource>()->play_count());
  }
};

TEST_F(TriggersTest, TriggerTable) {
  struct Case {
    const char* tag;
    int coins_after;
    int tally_after;
    bool other_hidden;
    bool arrows_swapped;
    bool fail_opening;
  };
  // Coins start at 10 and the tally at 0, so the coin row's 15 and 5 both mean a gain of five. The
  // last two rows show that other tags change nothing.
  const Case cases[] = {{"coin", 15, 5, true, false, false},
                        {"half", 10, 0, false, true, false},
                        {"fail", 10, 0, false, false, true},
                        {"checkpoint", 10, 0, true, false, false},  // the checkpoint component's
                        {"Untagged", 10, 0, false, false, false},
                        {"road", 10, 0, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // Restarting for each row keeps one tag's effects, such as swapped arrows or a reported
    // failure, out of the next.
    start(4);
    prefs_.set_int("coins", 10);
    engine::Collider& other = tagged("Other", c.tag);
    // Both of the car's components see the entry, as the physics world delivers it.
    for (auto& comp : find("Car")->components()) comp->OnTriggerEnter(other);
    EXPECT_EQ(prefs_.get_int("coins"), c.coins_after);
    EXPECT_EQ(LevelSeletion::Instance->LevelCoins, c.tally_after);
    EXPECT_EQ(!other.game_object().active_self(), c.other_hidden);
    // The arrows are checked as a pair: one is always shown and the other hidden, and only the
    // "half" tag swaps them.
    EXPECT_EQ(shown("arrow1"), !c.arrows_swapped);
    EXPECT_EQ(shown("arrow2"), c.arrows_swapped);
    EXPECT_EQ(shown("loadingAds"), c.fail_opening);
    EXPECT_EQ(player().Once, c.fail_opening);
  }
}

TEST_F(TriggersTest, CoinSumsSaturateAtTheIntRange) {
  struct Case {
    int coins_before, tally_before;
    int coins_after, tally_after;
  };
  // A coin adds five to both sums. INT_MAX - 2 would overflow and must stop at INT_MAX, INT_MAX -
  // 5 lands on it exactly, and a negative store still adds normally: -3 + 5 = 2.
  const Case cases[] = {{INT_MAX - 2, INT_MAX - 1, INT_MAX, INT_MAX},
                        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                        {INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX},
                        {-3, 0, 2, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins_before);
    start(4);
    prefs_.set_int("coins", c.coins_before);
    LevelSeletion::Instance->LevelCoins = c.tally_before;
    player().OnTriggerEnter(tagged("Coin", "coin"));
    EXPECT_EQ(prefs_.get_int("coins"), c.coins_after);
    EXPECT_EQ(LevelSeletion::Instance->LevelCoins, c.tally_after);
  }
}

TEST_F(TriggersTest, FailuresAreReportedOncePerCar) {
  start(4);
  engine::Collider& zone = tagged("Zone", "fail");
  player().OnTriggerEnter(zone);
  run_for(0.3f);
  ASSERT_TRUE(shown("levelFailPanel"));
  GamePlay::timeRemaining = 33.f;  // a second report would run the failure sequence again
  // The second trigger entry, the collision and the fire hit are three separate routes to a
  // failure report, and none may get through after the first.
  player().OnTriggerEnter(zone);
  engine::Collision hit;
  hit.game_object = &zone.game_object();
  player().OnCollisionEnter(hit);
  player().OnTriggerEnter(tagged("Fire", "fire"));
  // Runs past the three-second fire delay, so a late report from the fire hit would show up as
  // well.
  run_game(3.5f);
  EXPECT_EQ(GamePlay::timeRemaining, 33.f);
  EXPECT_TRUE(shown("Explosion"));  // a fire hit always plays its effects
  EXPECT_TRUE(shown("Particles"));
}

TEST_F(TriggersTest, FailCollisionReportsAFailure) {
  start(4);
  GameObject& ground = engine_->create_object("Ground");
  // The collision carries only a game object, so the tag on that object is what marks the hit as a
  // failure.
  ground.set_tag("fail");
  engine::Collision hit;
  hit.game_object = &ground;
  player().OnCollisionEnter(hit);
  EXPECT_TRUE(player().Once);
  EXPECT_TRUE(shown("loadingAds"));
}

TEST_F(TriggersTest, FireFailsThreeSecondsAfterTheHit) {
  start(4);
  player().OnTriggerEnter(tagged("Fire", "fire"));
  EXPECT_TRUE(shown("Explosion"));
  EXPECT_FALSE(shown("Particles"));
  // The checks fall at 0.95, 1.05, 2.85 and 3.05 seconds after the hit, on either side of the
  // particles at one second and the failure at three.
  run_game(0.95f);
  EXPECT_FALSE(shown("Particles"));
  run_game(0.1f);
  EXPECT_TRUE(shown("Particles"));
  run_game(1.8f);
  EXPECT_FALSE(player().Once);
  run_game(0.2f);
  EXPECT_TRUE(player().Once);
  EXPECT_TRUE(shown("loadingAds"));
}

TEST_F(TriggersTest, CoinTextIsLiveOnlyAfterTheFirstSecond) {
  GameObject* text_go = nullptr;
  start(4);
  text_go = &engine_->create_object("CoinText");
  engine::Text& text = text_go->add_component<engine::Text>();
  // The dash is a marker: it stays until the player first writes the coin count, between 0.9 and
  // 1.1 seconds.
  text.set_text("-");
  player().Coins = text;
  prefs_.set_int("coins", 40);
  run_game(0.9f);
  EXPECT_EQ(text.text(), "-");
  run_game(0.2f);
  EXPECT_EQ(text.text(), "40");
}

TEST_F(TriggersTest, FinishShowStagesAndCompletesAfterFourSecondsOfGameTime) {
  start(3);
  engine::Collider& finish = tagged("Finish", "complete");
  player().OnTriggerEnter(finish);
  EXPECT_TRUE(player().BreakBtn->pressed());
  EXPECT_FLOAT_EQ(time_scale(), 0.5f);
  EXPECT_FALSE(shown("GamePlayButtons"));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(shown("Fireworks/Firework" + std::to_string(i)));
  EXPECT_TRUE(gp().finishStarted);

  // Running totals from here are 0.45 and 0.55 s around the camera switch, 1.45 and 1.55 s around
  // the sound, and 3.95 and 4.05 s around the completion.
  run_game(0.45f);
  EXPECT_FALSE(shown("FinishCam"));
  run_game(0.1f);
  EXPECT_TRUE(find("Car")->get_component<engine::RigidBody>()->is_kinematic());
  EXPECT_TRUE(shown("FinishCam"));
  EXPECT_FALSE(shown("MainCamera"));
  const glm::vec3 cam = find("FinishCam")->transform().position();
  // The camera ends six units straight above the anchor at (20, 3, 100), whatever the anchor's
  // tilt.
  EXPECT_NEAR(glm::distance(cam, glm::vec3(20.f, 9.f, 100.f)), 0.f, 1e-3f);  // level 3's anchor

  run_game(0.9f);
  EXPECT_EQ(fire_sound_plays(), 0);
  run_game(0.1f);
  EXPECT_EQ(fire_sound_plays(), 1);
  run_game(2.4f);
  EXPECT_FALSE(shown("loadingAds"));
  run_game(0.1f);
  EXPECT_TRUE(shown("loadingAds"));  // LevelComplete's opening
  EXPECT_FLOAT_EQ(time_scale(), 0.1f);
}

TEST_F(TriggersTest, FreeModeSwitchesTheFinishCameraOnWithoutMovingIt) {
  start(0, MainMenu::free);
  // Level 0 has no anchor, as End1 belongs to level 1. The odd position makes any move visible.
  find("FinishCam")->transform().set_position({1.f, 2.f, 3.f});
  player().OnTriggerEnter(tagged("Finish", "complete"));
  run_game(0.6f);
  EXPECT_TRUE(shown("FinishCam"));
  EXPECT_NEAR(glm::distance(find("FinishCam")->transform().position(), glm::vec3(1.f, 2.f, 3.f)),
              0.f, 1e-5f);
}

// Decided: the finish sequence runs once per level load.
TEST_F(TriggersTest, ASecondFinishEntryStartsNothing) {
  start(5);
  engine::Collider& finish = tagged("Finish", "complete");
  player().OnTriggerEnter(finish);
  run_game(1.f);
  player().OnTriggerEnter(finish);  // while the first runs
  run_game(5.f);
  EXPECT_EQ(fire_sound_plays(), 1);
  run_for(2.5f);
  ASSERT_TRUE(shown("levelCompletePanel"));
  // Hidden by hand so that a second completion would be noticed when it showed the panel again.
  find("levelCompletePanel")->set_active(false);
  player().OnTriggerEnter(finish);  // after it ended
  run_for(12.f);
  EXPECT_EQ(fire_sound_plays(), 1);
  EXPECT_FALSE(shown("levelCompletePanel"));
  // A new finish show would have slowed time to 0.5 again.
  EXPECT_FLOAT_EQ(time_scale(), 1.f);
}

TEST_F(TriggersTest, TimedRunMedalUsesTheTimeLeftAtTheEndOfTheFinishShow) {
  start(5, MainMenu::TimerMode);
  GamePlay::timeRemaining = 78.f;  // the countdown runs on through the show (no clock here)
  player().OnTriggerEnter(tagged("Finish", "complete"));
  run_game(3.9f);
  // Changed at 3.9 s, just before the show ends at four, so the medal must come from 74 and not
  // from the 78 held at the finish line.
  GamePlay::timeRemaining = 74.f;
  run_game(0.2f);
  EXPECT_TRUE(shown("Bronze"));
  EXPECT_FALSE(shown("Silver"));
}

}  // namespace
}  // namespace level_test
