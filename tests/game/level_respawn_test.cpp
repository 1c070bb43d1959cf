// Checkpoints and continues: the respawn cycle across reloads, paid and free continues.
#include "engine/physics.h"
#include "tests/game/level_fixture.h"

namespace level_test {
namespace {

// Plays checkpoints, failures and continues against a real scene, then checks where the car
// stands, what the stored coins amount to and which flags are left. The saved pose and the flags
// are static members of CheckpointController and GamePlay, so they outlive a scene load, and one
// load hands them to the next. A continue only queues its reload; the following frames call
// carries it out and brings a new car, which is why cc() and car_pos() look the car up again on
// each call.
class RespawnTest : public LevelFixture {
 protected:
  // The yaw is in degrees about the vertical axis. It matters because passing a checkpoint saves
  // the rotation along with the position.
  engine::Collider& checkpoint(const char* name, glm::vec3 pos, float yaw) {
    engine::Collider& c = tagged(name, "checkpoint", pos);
    c.game_object().transform().set_rotation(engine::quat_from_euler_deg({0.f, yaw, 0.f}));
    return c;
  }
  CheckpointController& cc() { return *find("Car")->get_component<CheckpointController>(); }
  glm::vec3 car_pos() { return find("Car")->transform().position(); }
};

TEST_F(RespawnTest, FreshStartSavesTheStartPoseAndKeepsTheFlag) {
  // Raised before the load, so the test can tell a start that keeps the flag from one that clears
  // it.
  CheckpointController::isCheckpoint = true;
  car_start_ = {3.f, 0.6f, -4.f};
  start(4);
  EXPECT_EQ(CheckpointController::tempPos.get(), find("Car"));
  EXPECT_NEAR(glm::distance(CheckpointController::Pos, car_start_), 0.f, 1e-4f);
  EXPECT_TRUE(CheckpointController::isCheckpoint);
  EXPECT_EQ(CheckpointController::Instance.get(), &cc());
}

TEST_F(RespawnTest, PassingCheckpointsSavesTheLastOneAndShowsTheMessage) {
  start(4);
  engine::Collider& first = checkpoint("CP1", {0.f, 1.f, 30.f}, 0.f);
  engine::Collider& second = checkpoint("CP2", {5.f, 2.f, 60.f}, 90.f);
  cc().OnTriggerEnter(first);
  EXPECT_TRUE(CheckpointController::isCheckpoint);
  EXPECT_FALSE(first.game_object().active_self());  // counts once per load
  EXPECT_TRUE(shown("CheckpointMsg"));
  cc().OnTriggerEnter(second);
  EXPECT_EQ(CheckpointController::tempPos.get(), &second.game_object());
  EXPECT_NEAR(glm::distance(CheckpointController::Pos, glm::vec3(5.f, 2.f, 60.f)), 0.f, 1e-4f);
  // A quaternion and its negative are the same rotation, so the dot product may come out as 1 or
  // -1; the absolute value accepts both.
  EXPECT_NEAR(
      std::fabs(glm::dot(CheckpointController::Rot, engine::quat_from_euler_deg({0.f, 90.f, 0.f}))),
      1.f, 1e-4f);
  // No time passes between the two triggers, so the message is still up 1.9 s after them and gone
  // by 4.1 s.
  run_game(1.9f);
  EXPECT_TRUE(shown("CheckpointMsg"));
  run_game(2.2f);
  EXPECT_FALSE(shown("CheckpointMsg"));
  cc().OnTriggerEnter(tagged("Other", "coin"));  // other tags are not checkpoints
  EXPECT_NEAR(glm::distance(CheckpointController::Pos, glm::vec3(5.f, 2.f, 60.f)), 0.f, 1e-4f);
}

// SetPositionsOfPlayer: the paid continue.
TEST_F(RespawnTest, PaidContinueTable) {
  struct Case {
    int coins;
    bool checkpoint;
    int coins_after;
    bool reload;
    const char* notice;
  };
  // A continue costs 20: 75 leaves 55, and 20 leaves 0. Coins are judged before the checkpoint,
  // since 19 coins without a checkpoint give myMsg and not msg2. A refusal takes nothing.
  const Case cases[] = {{19, true, 19, false, "myMsg"},
                        {19, false, 19, false, "myMsg"},
                        {20, true, 0, true, nullptr},
                        {20, false, 20, false, "msg2"},
                        {75, true, 55, true, nullptr}};
  for (const Case& c : cases) {
    // The trace number joins both inputs: 191 is 19 coins with a checkpoint, 200 is 20 coins
    // without one.
    SCOPED_TRACE(c.coins * 10 + c.checkpoint);
    start(4);
    prefs_.set_int("coins", c.coins);
    CheckpointController::isCheckpoint = c.checkpoint;
    gp().LevelFail();
    run_for(0.3f);
    ASSERT_TRUE(shown("levelFailPanel"));
    gp().SetPositionsOfPlayer();
    EXPECT_EQ(prefs_.get_int("coins"), c.coins_after);
    EXPECT_EQ(engine_->scene_load_pending(), c.reload);
    EXPECT_EQ(GamePlay::isCheck, c.reload);
    // A paid continue uses the flag up, while a refused one leaves it as it was.
    EXPECT_EQ(CheckpointController::isCheckpoint, c.checkpoint && !c.reload);
    EXPECT_EQ(shown("levelFailPanel"), !c.reload);
    EXPECT_EQ(engine_->log().count("HIIIII") > 0, c.reload);
    if (c.notice) {
      EXPECT_TRUE(shown(c.notice));
      run_game(2.1f);
      EXPECT_FALSE(shown(c.notice));
    }
    // Lets a queued reload happen before the next case starts its own level.
    frames(2);
    engine_->log().clear();
  }
}

// SetPositionsOfPlayer__2: the second entry always reloads.
TEST_F(RespawnTest, SecondContinueEntryTable) {
  struct Case {
    int coins;
    bool checkpoint;
    int coins_after;
    bool is_check;
    bool checkpoint_after;
  };
  // Coins are taken only when there are 20 of them and a checkpoint was passed. With 20 coins and
  // no checkpoint isCheck is still raised, but the balance stays at 20.
  const Case cases[] = {{19, true, 19, false, true},
                        {20, true, 0, true, false},
                        {20, false, 20, true, false},
                        {0, false, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins * 10 + c.checkpoint);
    start(4);
    prefs_.set_int("coins", c.coins);
    CheckpointController::isCheckpoint = c.checkpoint;
    gp().SetPositionsOfPlayer__2();
    EXPECT_EQ(prefs_.get_int("coins"), c.coins_after);
    EXPECT_TRUE(shown("waitMsg"));
    EXPECT_TRUE(engine_->scene_load_pending());
    EXPECT_EQ(GamePlay::isCheck, c.is_check);
    EXPECT_EQ(CheckpointController::isCheckpoint, c.checkpoint_after);
    frames(2);
  }
}

// The whole cycle across reloads: the car comes back on the checkpoint it passed.
TEST_F(RespawnTest, RespawnCycleAcrossReloads) {
  struct Case {
    int level;
    int coins;
    int coins_after;
    bool on_checkpoint;
  };
  const Case cases[] = {
      {4, 20, 0, true},    // paid continue from the fail panel
      {2, 20, 20, true},   // early level: back on the checkpoint for free
      {4, 19, 19, false},  // too poor: the fail panel stays, the second entry restarts plainly
  };
  const glm::vec3 cp_pos{2.f, 1.f, 40.f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level * 100 + c.coins);
    // The statics still hold what the previous case left, so each case clears them before its
    // load.
    GamePlay::isCheck = false;
    CheckpointController::isCheckpoint = false;
    start(c.level);
    prefs_.set_int("coins", c.coins);
    cc().OnTriggerEnter(checkpoint("CP", cp_pos, 45.f));
    gp().LevelFail();
    // On level 2 LevelFail queues the reload by itself, so no continue is called there.
    if (c.level > 3) {
      run_for(0.3f);
      gp().SetPositionsOfPlayer();
      if (!engine_->scene_load_pending()) gp().SetPositionsOfPlayer__2();
    }
    ASSERT_TRUE(engine_->scene_load_pending());
    frames(1);  // reload; the new car's checkpoint component starts
    // The paid continue raised isCheck; the new car's start has used it up by now.
    EXPECT_FALSE(GamePlay::isCheck);
    EXPECT_EQ(prefs_.get_int("coins"), c.coins_after);
    const float d = glm::distance(car_pos(), cp_pos);
    if (c.on_checkpoint) {
      EXPECT_LT(d, 0.05f);
      EXPECT_NEAR(glm::distance(CheckpointController::Pos, cp_pos), 0.f, 1e-4f);
    } else {
      EXPECT_GT(d, 10.f);
      EXPECT_NEAR(glm::distance(CheckpointController::Pos, car_start_), 0.f, 0.05f);
      // The unpaid restart does not clear the flag, although the saved pose is the start again.
      EXPECT_TRUE(CheckpointController::isCheckpoint);
    }
  }
}

TEST_F(RespawnTest, RestartAfterACheckpointStartsAtTheStartButAContinueStillCosts) {
  start(4);
  prefs_.set_int("coins", 50);
  cc().OnTriggerEnter(checkpoint("CP", {0.f, 1.f, 40.f}, 0.f));
  gp().Restart();
  frames(1);
  EXPECT_NEAR(glm::distance(car_pos(), car_start_), 0.f, 0.05f);
  EXPECT_TRUE(CheckpointController::isCheckpoint);
  gp().LevelFail();
  run_for(0.3f);
  gp().SetPositionsOfPlayer();
  // The flag alone lets the continue charge 50 - 20 = 30. The pose it returns to is the one the
  // restarted car saved, which is the start and not the checkpoint.
  EXPECT_EQ(prefs_.get_int("coins"), 30);
  frames(1);
  EXPECT_NEAR(glm::distance(car_pos(), car_start_), 0.f, 0.05f);
}

}  // namespace
}  // namespace level_test
