// The timed run's clock and the time-out clock.
#include "engine/ui.h"
#include "game/level/TimerTest.h"
#include "game/level/timerFailLvl.h"
#include "tests/game/level_fixture.h"

namespace level_test {
namespace {

// Exercises two separate countdowns: GamePlay::timeRemaining, which timerFailLvl shows as minutes
// and seconds, and the timer TimerTest keeps for itself. build reads scene_text_ while the scene
// is made, so a test must set it before calling start. run_game and run_for then move time along,
// and the tests look at the texts, the armed flag and the panels after a time-out, a pause or a
// finish.
class TimersTest : public LevelFixture {
 protected:
  void build(engine::Scene& scene) override {
    LevelFixture::build(scene);
    engine::Engine& eng = scene.engine();
    GameObject& clock = eng.create_object("TimerLvlTxt");
    auto& text = clock.add_component<engine::Text>();
    clock.add_component<timerFailLvl>().TimerText = text;
    if (with_timeout_) {
      GameObject& lt = eng.create_object("levelTime");
      auto& t = lt.add_component<engine::Text>();
      // The text goes in before the component is added, because the component may take its start
      // value from it.
      t.set_text(scene_text_);
      lt.add_component<TimerTest>().levelTime = t;
    }
  }
  TimerTest& timeout() { return *find("levelTime")->get_component<TimerTest>(); }
  std::string clock_text() { return find("TimerLvlTxt")->get_component<engine::Text>()->text(); }
  bool with_timeout_ = true;
  std::string scene_text_ = "77";
};

TEST_F(TimersTest, TimedRunCountsDownAsMinutesAndSecondsAndStopsAtZero) {
  start(5, MainMenu::TimerMode);
  GamePlay::timeRemaining = 125.5f;
  frames(1);
  EXPECT_EQ(clock_text(), "02:05");
  GamePlay::timeRemaining = 61.f;
  // 61 - 1.5 leaves 59.5, shown as 00:59: this clock drops the fraction, where rounding would have
  // reached a full minute.
  run_game(1.5f);
  EXPECT_EQ(clock_text(), "00:59");
  GamePlay::timeRemaining = 0.5f;
  // Only half a second was left for a whole second of play, so the value is held at exactly 0 and
  // not at -0.5.
  run_game(1.f);
  EXPECT_EQ(GamePlay::timeRemaining, 0.f);
  EXPECT_EQ(clock_text(), "00:00");
  run_game(1.f);
  EXPECT_EQ(clock_text(), "00:00");
  // A value already below zero is neither counted down nor pulled back to 0.
  GamePlay::timeRemaining = -100.f;
  run_game(1.f);
  EXPECT_EQ(GamePlay::timeRemaining, -100.f);
}

TEST_F(TimersTest, TimeOutStartValues) {
  struct Case {
    int level;
    const char* scene_text;
    float start;
    bool armed;
  };
  // The first six rows have a start value of their own that wins over the scene's 77; level 13
  // uses the 77. Text that is not a whole number, 12.5 included, gives 0 and leaves the clock
  // unarmed.
  const Case cases[] = {{1, "77", 150.f, true},  {2, "77", 100.f, true},  {3, "77", 115.f, true},
                        {5, "77", 120.f, true},  {9, "77", 130.f, true},  {12, "77", 100.f, true},
                        {13, "77", 77.f, true},  {20, "abc", 0.f, false}, {14, "", 0.f, false},
                        {15, "12.5", 0.f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    scene_text_ = c.scene_text;
    start(c.level);
    // An unarmed clock counts as well, so the rows starting at 0 stand at about -0.017 after the
    // first frame.
    EXPECT_EQ(timeout().isTimer, c.armed);
    // One frame has already been counted off.
    EXPECT_NEAR(timeout().timer, c.start - 1.f / 60.f, 1e-3f);
    // Null means the level has no start value of its own, and str then holds the scene's text.
    const char* table = TimerTest::start_text(c.level);
    EXPECT_EQ(timeout().str, table ? table : c.scene_text);
  }
}

TEST_F(TimersTest, TimeOutFailsOnceWhenTheTextReadsZero) {
  scene_text_ = "3";
  start(14);
  run_game(2.4f);
  EXPECT_TRUE(timeout().isTimer);
  // About 0.6 s is left and reads 01, so this clock rounds to the nearest second, unlike the timed
  // run's clock.
  EXPECT_EQ(find("levelTime")->get_component<engine::Text>()->text(), "01");
  run_game(0.2f);  // under half a second left: "00"
  EXPECT_FALSE(timeout().isTimer);
  EXPECT_EQ(engine_->log().count("Level is failed beacause time is finished."), 1u);
  EXPECT_TRUE(shown("loadingAds"));  // LevelFail's opening, which set time scale 1 again
  run_for(5.f);
  EXPECT_EQ(engine_->log().count("Level is failed beacause time is finished."), 1u);
  EXPECT_TRUE(shown("levelFailPanel"));
  // The clock runs on below zero after the failure; the cleared isTimer is what keeps it from
  // failing again.
  EXPECT_EQ(find("levelTime")->get_component<engine::Text>()->text().substr(0, 1), "-");
}

TEST_F(TimersTest, UnarmedClockNeverFails) {
  scene_text_ = "soon";
  start(14);
  run_game(3.f);
  EXPECT_FALSE(timeout().isTimer);
  EXPECT_FALSE(shown("loadingAds"));
  EXPECT_EQ(find("levelTime")->get_component<engine::Text>()->text(), "-03");
}

TEST_F(TimersTest, PauseFreezesBothClocks) {
  start(9, MainMenu::TimerMode);
  GamePlay::timeRemaining = 100.f;
  gp().Pause();
  run_for(3.f);  // 0.2 s at 0.1, then frozen
  // Both values are taken once time stands still, so the comparisons after five more seconds can
  // be exact.
  const float run_left = GamePlay::timeRemaining;
  const float timeout_left = timeout().timer;
  run_for(5.f);
  EXPECT_EQ(GamePlay::timeRemaining, run_left);
  EXPECT_EQ(timeout().timer, timeout_left);
  gp().Resume();
  run_for(1.f);
  // The tolerance of 0.02 s is a little more than one frame of 1/60 s.
  EXPECT_NEAR(GamePlay::timeRemaining, run_left - 1.f, 0.02f);
  EXPECT_NEAR(timeout().timer, timeout_left - 1.f, 0.02f);
}

// Decided: the time-out clock stops when the finish sequence starts.
TEST_F(TimersTest, FinishedLevelCannotTimeOut) {
  scene_text_ = "4";
  start(14);
  run_game(1.f);
  player().OnTriggerEnter(tagged("Finish", "complete"));
  const float left = timeout().timer;
  // About 3 s were left, so 4.5 s more would have run the clock out had it not stopped. It stays
  // armed, so the stop does not come from isTimer.
  run_game(4.5f);
  EXPECT_EQ(timeout().timer, left);
  EXPECT_TRUE(timeout().isTimer);
  run_for(10.f);
  EXPECT_TRUE(shown("levelCompletePanel"));
  EXPECT_FALSE(shown("levelFailPanel"));
  EXPECT_FALSE(engine_->log().contains("Level is failed beacause time is finished."));
}

}  // namespace
}  // namespace level_test
