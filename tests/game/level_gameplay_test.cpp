// The level controller: its state table, early-level failure, next level, control layouts,
// the free-car offer across restarts, the trial car and the medals.
#include "engine/audio.h"
#include "engine/services.h"
#include "tests/game/level_fixture.h"
#include "vehicle/vehicle.h"

namespace level_test {
namespace {

// Calls the level controller's methods directly on the small scene built in code, then checks
// panels, time scale and static fields after a measured stretch of time. run_for counts real time
// while the panel delays run in game time, so a 0.2 s delay takes 2 s of run_for at time scale
// 0.1. Static fields outlive a scene load, so the tests set them by hand and carry them from one
// start to the next. Restart, Next and Menu only request a load, which is why frames are stepped
// before the new scene is checked.
class GamePlayTest : public LevelFixture {};

TEST_F(GamePlayTest, PauseOpensAfterPointTwoSecondsAtTimeScalePointOne) {
  start(4);
  gp().Pause();
  EXPECT_TRUE(shown("loadingAds"));
  EXPECT_FLOAT_EQ(time_scale(), 0.1f);
  run_for(1.9f);  // 0.19 s of game time
  EXPECT_TRUE(shown("loadingAds"));
  EXPECT_FALSE(shown("pausePanel"));
  // Brings the total to 2.05 s of real time, 0.205 s of game time, just past the delay.
  run_for(0.15f);
  EXPECT_FALSE(shown("loadingAds"));
  EXPECT_TRUE(shown("pausePanel"));
  EXPECT_FLOAT_EQ(time_scale(), 0.f);
  EXPECT_EQ(find("GamePlay")->get_component<engine::AudioSource>()->play_count(), 1u);

  run_for(3.f);  // paused: nothing moves on
  EXPECT_TRUE(shown("pausePanel"));
  gp().Resume();
  EXPECT_FLOAT_EQ(time_scale(), 1.f);
  EXPECT_FALSE(shown("pausePanel"));
}

TEST_F(GamePlayTest, CompletionOpensThePanelAndGivesTheOwnCarBack) {
  start(7);
  GamePlay::PreviousCar = 3;
  MainMenu::carNumber = 5;
  GamePlay::timeRemaining = 42.f;
  GamePlay::lockLevelNo = 7;
  gp().LevelComplete();
  EXPECT_EQ(GamePlay::lockLevelNo, -1);
  EXPECT_FLOAT_EQ(time_scale(), 0.1f);
  EXPECT_TRUE(shown("loadingAds"));
  run_for(1.9f);
  EXPECT_FALSE(shown("levelCompletePanel"));
  // The trial car is kept until the panel opens. Only then does PreviousCar (3) go back into
  // carNumber, and PreviousCar returns to -1, which stands for no car to give back.
  EXPECT_EQ(MainMenu::carNumber, 5);
  run_for(0.15f);
  EXPECT_TRUE(shown("levelCompletePanel"));
  EXPECT_FALSE(shown("loadingAds"));
  EXPECT_FLOAT_EQ(time_scale(), 1.f);
  EXPECT_EQ(MainMenu::carNumber, 3);
  EXPECT_EQ(GamePlay::PreviousCar, -1);
  EXPECT_EQ(GamePlay::timeRemaining, -100.f);
}

TEST_F(GamePlayTest, FailFromLevelFourOpensTheFailPanelAfterPointTwoSeconds) {
  start(4);
  GamePlay::timeRemaining = 30.f;
  GamePlay::lockLevelNo = 4;
  GamePlay::PreviousCar = 2;
  engine_->time().set_time_scale(0.f);  // the time-out clock freezes the game before failing
  gp().LevelFail();
  EXPECT_FLOAT_EQ(time_scale(), 1.f);
  EXPECT_TRUE(shown("loadingAds"));
  EXPECT_EQ(GamePlay::timeRemaining, -100.f);
  EXPECT_EQ(GamePlay::lockLevelNo, -1);
  // LevelFail has put the time scale back to 1, so here real and game time agree: the panel is
  // still closed at 0.18 s and open by 0.23 s. At scale 0 the delay would never run out.
  run_for(0.18f);
  EXPECT_FALSE(shown("levelFailPanel"));
  run_for(0.05f);
  EXPECT_TRUE(shown("levelFailPanel"));
  EXPECT_FALSE(shown("loadingAds"));
  EXPECT_EQ(GamePlay::PreviousCar, 2);  // a trial car stays through failures
  EXPECT_FALSE(engine_->scene_load_pending());
}

TEST_F(GamePlayTest, EarlyLevelsReloadAtOnceOnFailure) {
  for (int level : {1, 2, 3}) {
    SCOPED_TRACE(level);
    start(level);
    CheckpointController::isCheckpoint = true;
    // 77 matches no level in the loop, so either clearing the field to -1 or writing the level
    // number into it would show.
    GamePlay::lockLevelNo = 77;
    gp().LevelFail();
    EXPECT_TRUE(GamePlay::isCheck);
    EXPECT_FALSE(CheckpointController::isCheckpoint);
    EXPECT_TRUE(engine_->scene_load_pending());
    EXPECT_FALSE(shown("loadingAds"));
    EXPECT_EQ(GamePlay::lockLevelNo, 77);
    frames(2);
    EXPECT_FALSE(shown("levelFailPanel"));
    EXPECT_FALSE(GamePlay::isCheck);  // consumed by the car's checkpoint component
  }
}

TEST_F(GamePlayTest, NextAdvancesOrReturnsToTheMenuAtTheEndOfTheList) {
  struct Case {
    MainMenu::mode mode;
    int level;
    int level_after;
    bool is_next;
    int scene_after;
  };
  // The lists end at 20 for checkpoint and 10 for challenging. On the last level the number stays,
  // isNext is set and scene 0 loads; before it the number goes up by one and scene 1 loads again.
  const Case cases[] = {{MainMenu::checkpoint, 19, 20, false, 1},
                        {MainMenu::checkpoint, 20, 20, true, 0},
                        {MainMenu::challenging, 9, 10, false, 1},
                        {MainMenu::challenging, 10, 10, true, 0},
                        {MainMenu::checkpoint, 4, 5, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    start(c.level, c.mode);
    LevelSeletion::Instance->LevelCoins = 35;
    GamePlay::timeRemaining = 12.f;
    gp().Next();
    EXPECT_EQ(LevelSeletion::Instance->LevelCoins, 0);
    EXPECT_EQ(GamePlay::timeRemaining, -100.f);
    EXPECT_EQ(MainMenu::levelNo, c.level_after);
    EXPECT_EQ(MainMenu::isNext, c.is_next);
    frames(1);
    EXPECT_EQ(engine_->active_scene_index(), c.scene_after);
    EXPECT_EQ(MainMenu::myMode, c.mode);
  }
}

TEST_F(GamePlayTest, NextTakesOneLevelPerPressEvenTwiceInOneFrame) {
  struct Case {
    MainMenu::mode mode;
    int level;
    int level_after;
  };
  // The first two cases start one short of the end: if the second press counted, it would find
  // level 20 or 10, set isNext and send the player to the menu. In the third, level 4 would become
  // 6 instead of 5.
  for (const Case& c : {Case{MainMenu::checkpoint, 19, 20}, Case{MainMenu::challenging, 9, 10},
                        Case{MainMenu::checkpoint, 4, 5}}) {
    SCOPED_TRACE(c.level);
    start(c.level, c.mode);
    gp().Next();
    gp().Next();  // the second press of the same frame
    EXPECT_EQ(MainMenu::levelNo, c.level_after);
    EXPECT_FALSE(MainMenu::isNext);
    frames(2);
    ASSERT_EQ(engine_->active_scene_index(), 1);
    EXPECT_EQ(MainMenu::levelNo, c.level_after);
    // The next level's controller takes its own press.
    ASSERT_NE(GamePlay::Instance.get(), nullptr);
    gp().Next();
    // Levels 20 and 10 are the ends of their lists and stay as they are; level 5 moves on to 6.
    EXPECT_EQ(MainMenu::levelNo,
              c.level_after == 20 || c.level_after == 10 ? c.level_after : c.level_after + 1);
    frames(2);  // the load it asked for happens before the next case starts its level
  }
}

TEST_F(GamePlayTest, RestartAndMenuResetTheClockAndLeaveTheCheckpointFlag) {
  start(5);
  CheckpointController::isCheckpoint = true;
  LevelSeletion::Instance->LevelCoins = 20;
  GamePlay::timeRemaining = 80.f;
  // Frozen as the pause panel leaves it; Restart has to set the scale back to 1 itself, before the
  // load happens.
  engine_->time().set_time_scale(0.f);
  gp().Restart();
  EXPECT_EQ(LevelSeletion::Instance->LevelCoins, 0);
  EXPECT_EQ(GamePlay::timeRemaining, -100.f);
  EXPECT_FLOAT_EQ(time_scale(), 1.f);
  EXPECT_TRUE(engine_->scene_load_pending());
  frames(1);
  EXPECT_EQ(engine_->active_scene_index(), 1);
  EXPECT_TRUE(CheckpointController::isCheckpoint);

  // Restart has already reset the clock, so it is set again to make Menu's own reset visible.
  GamePlay::timeRemaining = 80.f;
  gp().Menu();
  EXPECT_TRUE(MainMenu::isMenu);
  EXPECT_EQ(GamePlay::timeRemaining, -100.f);
  frames(1);
  EXPECT_EQ(engine_->active_scene_index(), 0);
}

TEST_F(GamePlayTest, LevelStartClearsMenuFlagsAndSetsVolumeAndScreen) {
  struct Case {
    int sound_no;
    float volume_before;
    float volume_after;
  };
  // soundNo 1 means full volume and 0 means silence; another value such as 5 leaves the volume
  // alone. The first two cases begin at the opposite volume, so a start that sets nothing fails.
  for (const Case& c : {Case{1, 0.f, 1.f}, Case{0, 1.f, 0.f}, Case{5, 0.4f, 0.4f}}) {
    SCOPED_TRACE(c.sound_no);
    MainMenu::soundNo = c.sound_no;
    MainMenu::isNext = MainMenu::isMenu = true;
    engine_->audio().set_volume(c.volume_before);
    start(4);
    EXPECT_FALSE(MainMenu::isNext);
    EXPECT_FALSE(MainMenu::isMenu);
    EXPECT_FLOAT_EQ(engine_->audio().volume(), c.volume_after);
    EXPECT_TRUE(engine_->platform().never_sleep());
    EXPECT_EQ(GamePlay::Instance.get(), find("GamePlay")->get_component<GamePlay>());
  }
}

TEST_F(GamePlayTest, ControlLayoutFollowsTheStoredSchemeAndChangeControlToggles) {
  prefs_.set_int("control", 1);
  start(4);
  auto* manager = find("Buttons")->get_component<vehicle::MobileButtonsManager>();
  EXPECT_EQ(manager->accelerator.get(), gp().nos2.get());
  // SteerBtn is hidden while the steering wheel is in use and shown with the touch buttons;
  // TouchBtn does the reverse.
  EXPECT_FALSE(shown("SteerBtn"));
  EXPECT_TRUE(shown("TouchBtn"));

  gp().ChangeControl();
  EXPECT_EQ(prefs_.get_int("control"), 0);
  EXPECT_EQ(manager->accelerator.get(), gp().nos1.get());
  EXPECT_EQ(vehicle::control_scheme(), vehicle::ControlScheme::TouchButtons);
  EXPECT_TRUE(shown("SteerBtn"));
  EXPECT_FALSE(shown("TouchBtn"));
  // The log line belongs to the change to the steering wheel only, so it is absent here and
  // appears once after the second toggle.
  EXPECT_FALSE(engine_->log().contains("Switch Control"));

  gp().ChangeControl();
  EXPECT_EQ(prefs_.get_int("control"), 1);
  EXPECT_EQ(manager->accelerator.get(), gp().nos2.get());
  EXPECT_EQ(vehicle::control_scheme(), vehicle::ControlScheme::SteeringWheel);
  EXPECT_FALSE(shown("SteerBtn"));
  EXPECT_TRUE(shown("TouchBtn"));
  EXPECT_EQ(engine_->log().count("Switch Control"), 1u);
}

TEST_F(GamePlayTest, TutorialShowsOnlyOnTheFirstLevelStartEver) {
  // Undoes the fixture's SetUp, which marks the tutorial as already shown.
  prefs_.set_int("uiTutorialShown", 0);
  start(1);
  EXPECT_TRUE(shown("uiTurorialPanel"));
  EXPECT_FALSE(shown("GamePlayButtons"));
  // The flag is stored at the start itself, not when the tutorial is closed, so the restart below
  // already gets the normal buttons.
  EXPECT_EQ(prefs_.get_int("uiTutorialShown"), 1);
  gp().Restart();
  frames(1);
  EXPECT_FALSE(shown("uiTurorialPanel"));
  EXPECT_TRUE(shown("GamePlayButtons"));
}

TEST_F(GamePlayTest, FreeCarOfferOnMultiplesOfThreeOncePerLevelUntilAResultPanel) {
  for (int level : {1, 2, 4, 5}) {
    start(level);
    EXPECT_FALSE(shown("freeCarPanel")) << level;
  }
  // lockLevelNo remembers the level whose offer was already evaluated, and the offer is skipped
  // while it equals the current level. LevelComplete, and LevelFail from level 4 on, put it back
  // to -1, which lets the same level offer again.
  start(3);
  EXPECT_TRUE(shown("freeCarPanel"));
  EXPECT_EQ(GamePlay::lockLevelNo, 3);
  gp().Restart();
  frames(1);
  EXPECT_FALSE(shown("freeCarPanel"));  // a plain restart keeps the offer evaluated
  gp().LevelFail();                     // level 3 reloads at once, also without clearing it
  frames(1);
  EXPECT_FALSE(shown("freeCarPanel"));
  gp().LevelComplete();
  // LevelComplete slows time to 0.1, so 2.1 s here is 0.21 s of game time, enough for the panel to
  // open.
  run_for(2.1f);
  gp().Restart();
  frames(1);
  EXPECT_TRUE(shown("freeCarPanel"));  // offered again after the complete panel

  start(6);
  EXPECT_TRUE(shown("freeCarPanel"));
  gp().LevelFail();
  run_for(0.3f);
  gp().Restart();
  frames(1);
  EXPECT_TRUE(shown("freeCarPanel"));  // and after the fail panel
}

// Zero is a multiple of three, so level 0 gets the offer too; this is also why "no level" has to
// be -1 and not 0 in lockLevelNo.
TEST_F(GamePlayTest, FreeModeWithLevelZeroEvaluatesTheOffer) {
  start(0, MainMenu::free);
  EXPECT_TRUE(shown("freeCarPanel"));
  EXPECT_EQ(GamePlay::lockLevelNo, 0);
}

// Cars 2 … 5 are the candidates, each under the garage's key "car1" … "car4".
TEST_F(GamePlayTest, FreeCarCandidatesAreCarsTwoToFiveUnderTheGarageKeys) {
  struct Case {
    const char* owned;  // which of "car1".."car7" hold 1, as digits
    bool offered;
    int granted;  // -1 = nothing
  };
  // The lowest candidate not owned is granted. With "234" the key car1 is missing, so car 2 is
  // given; with "1235" car4 is missing, so car 5 is. Once car1 to car4 are all held nothing is
  // offered, whatever the higher keys say.
  const Case cases[] = {{"", true, 2},    {"1", true, 3},      {"12", true, 4},
                        {"123", true, 5}, {"1234", false, -1}, {"12345", false, -1},
                        {"234", true, 2}, {"1235", true, 5},   {"1234567", false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owned);
    // The stored keys outlast a case, so all seven are cleared before the digits of `owned` set
    // theirs: "12" sets car1 and car2.
    for (int k = 1; k <= 7; ++k) prefs_.set_int("car" + std::to_string(k), 0);
    for (const char* p = c.owned; *p; ++p) prefs_.set_int(std::string("car") + *p, 1);
    // Without this reset, every case after the first would find level 9 already evaluated and see
    // no offer.
    GamePlay::lockLevelNo = -1;
    GamePlay::PreviousCar = -1;
    MainMenu::carNumber = 1;
    start(9);
    EXPECT_EQ(shown("freeCarPanel"), c.offered);
    // The level is marked as evaluated even when there was no car to offer.
    EXPECT_EQ(GamePlay::lockLevelNo, 9);
    // Called in the cases without an offer too, where it must change neither the car nor
    // PreviousCar.
    gp().GiveFreeCar();
    EXPECT_EQ(MainMenu::carNumber, c.granted == -1 ? 1 : c.granted);
    EXPECT_EQ(GamePlay::PreviousCar, c.granted == -1 ? -1 : 1);
  }
}

TEST_F(GamePlayTest, TrialCarIsGivenBackAtTheNextCompletionEvenAfterTheMenu) {
  prefs_.set_int("car1", 1);
  MainMenu::carNumber = 4;
  start(3);
  // Key car1 marks car 2 as owned, so the grant is car 3, and the player's car 4 moves into
  // PreviousCar.
  gp().GiveFreeCar();
  EXPECT_EQ(MainMenu::carNumber, 3);
  EXPECT_EQ(GamePlay::PreviousCar, 4);
  gp().GiveFreeCar();  // a second grant keeps the player's own car on record
  EXPECT_EQ(GamePlay::PreviousCar, 4);
  gp().Menu();
  frames(1);
  MainMenu::carNumber = 1;  // what the menu does when it starts
  // Level 5 is not a multiple of three, so no new offer gets in the way of giving the car back.
  start(5);
  gp().LevelComplete();
  run_for(2.1f);
  EXPECT_EQ(MainMenu::carNumber, 4);
  EXPECT_EQ(GamePlay::PreviousCar, -1);
}

TEST_F(GamePlayTest, MedalByTimeLeft) {
  struct Case {
    float t;
    const char* medal;  // nullptr = none
  };
  // Each limit belongs to the better medal: 120 is still gold, 75 silver and 50 bronze. The
  // clock's reset value of -100 earns nothing.
  const Case cases[] = {{150.f, "Gold"},   {120.f, "Gold"},  {119.9f, "Silver"}, {75.f, "Silver"},
                        {74.9f, "Bronze"}, {50.f, "Bronze"}, {49.9f, nullptr},   {-100.f, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    // A fresh scene for each case hides all three medals and starts their play counts at zero, so
    // a count of 1 comes from this case alone.
    start(5, MainMenu::TimerMode);
    GamePlay::timeRemaining = c.t;
    gp().TimerLevelLeague();
    for (const char* m : {"Gold", "Silver", "Bronze"}) {
      const bool expect = c.medal && std::string(c.medal) == m;
      EXPECT_EQ(shown(m), expect) << m;
      EXPECT_EQ(find(m)->get_component<engine::AudioSource>()->play_count(), expect ? 1u : 0u);
    }
  }
}

TEST_F(GamePlayTest, RateUsOpensTheStorePageOnlyWithANetwork) {
  start(2);
  find("ratePanel")->set_active(true);
  engine_->platform().set_reachability(engine::Reachability::NotReachable);
  gp().RateUs();
  EXPECT_TRUE(shown("noInternet"));
  // Without a network the rate panel stays open behind the notice, so the player can press again,
  // as the second call below does.
  EXPECT_TRUE(shown("ratePanel"));
  EXPECT_TRUE(engine_->platform().opened_urls().empty());
  engine_->platform().set_reachability(engine::Reachability::ViaLocalAreaNetwork);
  gp().RateUs();
  EXPECT_FALSE(shown("ratePanel"));
  ASSERT_EQ(engine_->platform().opened_urls().size(), 1u);
  EXPECT_EQ(engine_->platform().opened_urls()[0], game::settings().store_page_url);
  // The successful call closed the panel, so it is opened by hand again to show that
  // closeFailPanel closes this one.
  find("ratePanel")->set_active(true);
  gp().closeFailPanel();
  EXPECT_FALSE(shown("ratePanel"));
}

}  // namespace
}  // namespace level_test
