// The menu's command words, start step, per-frame step and loading sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services.h"
#include "menu_fixture.h"
#include "vehicle/vehicle.h"

namespace menu_test {
namespace {

// Sends command words to the menu and checks the panels, static choices, stored preferences, ad
// calls and loaded scene that follow. Every test launches or relaunches the menu before using it.
// Values the start step should see are set before that, through statics or the before_load_ hook,
// while values a command should change are set after it. Ad calls are compared with counts taken
// earlier in the same test, and timed steps are checked shortly before and after they are due.
class MenuCommands : public MenuFixture {};

TEST_F(MenuCommands, TrimmedAndMixedCaseWordsActLikeTheWord) {
  // Blanks, tabs and newlines around the word and any mix of case must be ignored. Spaces inside a
  // word are not, as "pla y" in the next test shows.
  for (const char* word : {"play", " Play", "PLAY\t", "\n pLaY  "}) {
    SCOPED_TRACE(word);
    relaunch({});
    // Set after the relaunch because the start step itself resets the car to 1. With 4 here, the 1
    // checked below must come from the play command.
    MainMenu::carNumber = 4;
    menu().MenuSelection(word);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_FALSE(panel_shown(1));
    EXPECT_TRUE(panel_shown(6));
    EXPECT_EQ(MainMenu::carNumber, 1);
    EXPECT_TRUE(shown(menu().selectionCam));
    EXPECT_FALSE(shown(menu().LiveMenu));
    EXPECT_FALSE(shown(menu().carCam));
  }
}

TEST_F(MenuCommands, UnknownWordsOnlyClick) {
  // Near misses of real words: level0 and level21 lie just outside 1 to 20, and a leading zero, a
  // plus sign, a missing number or a trailing character must also be refused.
  for (const char* word : {"", "   ", "plays", "pla y", "level0", "level21", "level07", "level",
                           "levelx", "level+3", "soundon2", "exit now"}) {
    SCOPED_TRACE(word);
    relaunch({});
    MainMenu::levelNo = 3;
    // A snapshot of panels 0 to 14, so that any panel opened or closed by mistake is caught,
    // whichever it is.
    std::vector<bool> before;
    for (int i = 0; i < 15; ++i) before.push_back(panel_shown(i));
    menu().MenuSelection(word);
    EXPECT_EQ(clicks(), 1u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(panel_shown(i), before[i]) << "panel " << i;
    EXPECT_EQ(MainMenu::levelNo, 3);
    // Longer than the five-second loading sequence, so a load started by mistake would have
    // reached scene 1 by now.
    run(6.f);
    EXPECT_EQ(eng().active_scene_index(), 0);
  }
}

// One row of the panel table. Panels named in neither result list are not checked, so a row states
// only what its command must do.
struct PanelCase {
  const char* word;
  std::vector<int> open_before;  ///< panels shown before the command (panel 1 is hidden first)
  std::vector<int> shown_after;
  std::vector<int> hidden_after;
};

TEST_F(MenuCommands, PanelCommandsShowAndHideTheirPanels) {
  // The "backfromtimer" row is the odd one: it shows panel 14 but leaves panel 2 open, where
  // "backfromlevel" closes it.
  const std::vector<PanelCase> cases = {
      {"select", {6}, {14}, {6}},
      {"backfromcar", {6}, {1}, {6}},
      {"backfrommode", {14}, {6}, {14}},
      {"checkpoint", {14}, {2}, {14}},
      {"challenging", {14}, {13}, {14}},
      {"backfromlevel", {2}, {14}, {2}},
      {"backfromlevel2", {13}, {14}, {13}},
      {"backfromtimer", {2}, {14, 2}, {}},
      {"setting", {1}, {4}, {1}},
      {"cont", {4}, {1}, {4}},
      {"tilt", {4}, {1}, {4}},
      {"touch", {6}, {1}, {6}},
      {"steer", {6}, {1}, {6}},
      {"no", {3}, {1}, {3}},
      {"agree", {5}, {1}, {5}},
      {"missions", {}, {5}, {1}},
      {"exit", {1}, {3}, {1}},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.word);
    relaunch({});
    // Panel 1 is hidden first so that rows expecting it prove the command opened it. Rows that
    // start from it, such as "setting" and "exit", open it again through open_before.
    panel(1).set_active(false);
    for (int p : c.open_before) panel(p).set_active(true);
    menu().MenuSelection(c.word);
    for (int p : c.shown_after) EXPECT_TRUE(panel_shown(p)) << "panel " << p;
    for (int p : c.hidden_after) EXPECT_FALSE(panel_shown(p)) << "panel " << p;
  }
}

TEST_F(MenuCommands, SelectClosesTheRimPanelAndBackFromCarHidesCarOne) {
  launch();
  menu().MenuSelection("play");
  menu().RimsButtonClick();
  menu().MenuSelection("select");
  EXPECT_FALSE(shown(menu().RimPanel));
  // Goes back in the order the panels were opened: from mode selection to the car panel, then from
  // there to the main panel.
  menu().MenuSelection("backfrommode");
  menu().MenuSelection("backfromcar");
  EXPECT_FALSE(shown(menu().car1));
  EXPECT_FALSE(shown(menu().selectionCam));
  EXPECT_TRUE(shown(menu().LiveMenu));
  EXPECT_TRUE(shown(menu().carCam));
}

TEST_F(MenuCommands, ExitOnlyFromTheMainPanel) {
  launch();
  menu().MenuSelection("exit");
  EXPECT_EQ(clicks(), 2u);  // the command plays it a second time
  EXPECT_TRUE(panel_shown(3));
  EXPECT_FALSE(panel_shown(1));

  relaunch({});
  // Opening the settings hides panel 1, so the exit that follows gives only its own click and
  // leaves panel 4 in place.
  menu().MenuSelection("setting");
  menu().MenuSelection("exit");
  EXPECT_EQ(clicks(), 2u);  // one per command
  EXPECT_FALSE(panel_shown(3));
  EXPECT_TRUE(panel_shown(4));
}

TEST_F(MenuCommands, YesQuits) {
  launch();
  // Refusing first shows that quitting comes from "yes" alone.
  menu().MenuSelection("no");
  EXPECT_FALSE(eng().platform().quit_requested());
  menu().MenuSelection("yes");
  EXPECT_TRUE(eng().platform().quit_requested());
}

TEST_F(MenuCommands, HeldBackKeyOpensTheExitDialogOnce) {
  launch({.with_ads = true});
  run(1.f);
  // A banner request may show up as a display or a load call, so the two are added together. The
  // count is taken after a second so that requests made at startup are left out.
  const long banners = sdk_calls("display_banner") + sdk_calls("load_banner");
  eng().platform().set_back_key_held(true);
  // The key stays down over many frames, yet there must be one click, one dialog and one banner
  // request.
  run(0.5f);
  eng().platform().set_back_key_held(false);
  EXPECT_EQ(clicks(), 1u);
  EXPECT_TRUE(panel_shown(3));
  EXPECT_FALSE(panel_shown(1));
  EXPECT_EQ(sdk_calls("display_banner") + sdk_calls("load_banner"), banners + 1);
}

TEST_F(MenuCommands, BackKeyOnAnotherPanelDoesNothing) {
  launch();
  menu().MenuSelection("play");
  eng().platform().set_back_key_held(true);
  run(0.2f);
  // The single click belongs to the play command, so the held key added none.
  EXPECT_EQ(clicks(), 1u);
  EXPECT_FALSE(panel_shown(3));
  EXPECT_TRUE(panel_shown(6));
}

TEST_F(MenuCommands, LevelCommandKeepsTheChosenMode) {
  launch();
  menu().MenuSelection("challenging");
  // A level word sets only the level number, and the mode picked by the earlier command must still
  // stand. The second half repeats this with 20, the highest level accepted.
  menu().MenuSelection("level7");
  EXPECT_EQ(MainMenu::myMode, MainMenu::challenging);
  EXPECT_EQ(MainMenu::levelNo, 7);

  relaunch({});
  menu().MenuSelection("checkpoint");
  menu().MenuSelection("level20");
  EXPECT_EQ(MainMenu::myMode, MainMenu::checkpoint);
  EXPECT_EQ(MainMenu::levelNo, 20);
}

TEST_F(MenuCommands, ModeCommandsSetModeAndLevel) {
  struct Case {
    const char* word;
    MainMenu::mode mode;
    int level;
  };
  for (const Case& c : {Case{"timermode", MainMenu::TimerMode, 5},
                        Case{"bonus", MainMenu::bonus, 5}, Case{"free", MainMenu::free, 0}}) {
    SCOPED_TRACE(c.word);
    relaunch({});
    // Opened so that "free" can be seen closing it. The other two modes make no promise about this
    // panel.
    panel(3).set_active(true);
    menu().MenuSelection(c.word);
    EXPECT_EQ(MainMenu::myMode, c.mode);
    EXPECT_EQ(MainMenu::levelNo, c.level);  // free keeps 0 on a fresh process
    EXPECT_TRUE(panel_shown(0));
    if (c.mode == MainMenu::free) {
      EXPECT_FALSE(panel_shown(3));
    }
    // Just past five seconds, so every mode command must have started the same loading sequence as
    // a level word.
    run(5.2f);
    EXPECT_EQ(eng().active_scene_index(), 1);
  }
}

TEST_F(MenuCommands, LoadingSequenceTimingWithAds) {
  launch({.with_ads = true});
  // Lets the startup ad requests finish before the counts below are taken.
  run(1.f);
  panel(2).set_active(true);
  panel(14).set_active(true);
  const long banners = sdk_calls("display_banner") + sdk_calls("load_banner");
  const long interstitials = sdk_calls("show_interstitial") + sdk_calls("load_interstitial");

  menu().MenuSelection("level3");
  EXPECT_EQ(MainMenu::levelNo, 3);
  EXPECT_TRUE(panel_shown(0));  // at once
  EXPECT_TRUE(shown(menu().loadingAds));
  EXPECT_FALSE(panel_shown(2));
  EXPECT_FALSE(panel_shown(14));
  EXPECT_EQ(sdk_calls("display_banner") + sdk_calls("load_banner"), banners);
  // The banner request is not made inside the command but on the next frame, so the count is the
  // same before this step and one higher after it.
  frame();
  EXPECT_EQ(sdk_calls("display_banner") + sdk_calls("load_banner"), banners + 1);

  run(1.9f);
  EXPECT_EQ(sdk_calls("show_interstitial") + sdk_calls("load_interstitial"), interstitials);
  EXPECT_TRUE(shown(menu().loadingAds));
  // Moves from about 1.9 to 2.05 seconds, across the point where the interstitial is requested and
  // the loading notice disappears.
  run(0.15f);
  EXPECT_EQ(sdk_calls("show_interstitial") + sdk_calls("load_interstitial"), interstitials + 1);
  EXPECT_FALSE(shown(menu().loadingAds));

  run(2.85f);  // 4.9 s
  EXPECT_EQ(eng().active_scene_index(), 0);
  // Reaches about 5.1 seconds, past the scene change at five.
  run(0.2f);
  EXPECT_EQ(eng().active_scene_index(), 1);
}

TEST_F(MenuCommands, LoadingSequenceWithoutAdsStillLoadsAtFiveSeconds) {
  launch();
  menu().MenuSelection("level1");
  EXPECT_TRUE(panel_shown(0));
  // Having no ads must not shorten the wait: the scene is still the menu at 4.9 seconds.
  run(4.9f);
  EXPECT_EQ(eng().active_scene_index(), 0);
  run(0.2f);
  EXPECT_EQ(eng().active_scene_index(), 1);
}

TEST_F(MenuCommands, SoundChoiceSurvivesARelaunch) {
  launch();
  menu().MenuSelection("soundon");
  // The words work the opposite way to how they read: "soundon" mutes, sets soundNo to 0 and
  // stores 1, while "soundoff" stores 2, which gives full volume and soundNo 1 at the next start.
  EXPECT_EQ(eng().audio().volume(), 0.f);
  EXPECT_EQ(MainMenu::soundNo, 0);
  EXPECT_EQ(prefs_.get_int("sound"), 1);

  // The store outlives the relaunch, so volume, soundNo and the four icons must all be rebuilt
  // from the saved 1.
  relaunch({});
  EXPECT_EQ(eng().audio().volume(), 0.f);
  EXPECT_EQ(MainMenu::soundNo, 0);
  EXPECT_FALSE(shown(menu().SoundOn));
  EXPECT_TRUE(shown(menu().SoundOff));
  EXPECT_TRUE(shown(menu().SoundOnImg));
  EXPECT_FALSE(shown(menu().SoundOffImage));

  menu().MenuSelection("soundoff");
  EXPECT_EQ(prefs_.get_int("sound"), 2);
  // The new process starts muted by the engine; the stored choice turns sound back on.
  before_load_ = [](engine::Engine& e) { e.audio().set_volume(0.f); };
  relaunch({});
  EXPECT_EQ(eng().audio().volume(), 1.f);
  EXPECT_EQ(MainMenu::soundNo, 1);
  EXPECT_TRUE(shown(menu().SoundOn));
  EXPECT_FALSE(shown(menu().SoundOff));
  EXPECT_FALSE(shown(menu().SoundOnImg));
  EXPECT_TRUE(shown(menu().SoundOffImage));
}

TEST_F(MenuCommands, NeverChosenSoundLeavesTheVolume) {
  // Half volume is neither the muted 0 nor the full 1 that a stored choice would set, so a start
  // that touched it would be noticed.
  before_load_ = [](engine::Engine& e) { e.audio().set_volume(0.5f); };
  launch();
  EXPECT_EQ(eng().audio().volume(), 0.5f);
  EXPECT_EQ(MainMenu::soundNo, 0);
  EXPECT_TRUE(shown(menu().SoundOn));  // as the scene had them
}

TEST_F(MenuCommands, StartResetsCarAndTimeAndShowsTheLiveMenu) {
  MainMenu::carNumber = 6;
  // Leaves time stopped and the cursor hidden and locked before the scene loads, so the start step
  // has to undo each of them.
  before_load_ = [](engine::Engine& e) {
    e.time().set_time_scale(0.f);
    e.platform().set_cursor_visible(false);
    e.platform().set_cursor_locked(true);
  };
  launch();
  EXPECT_EQ(MainMenu::carNumber, 1);
  EXPECT_EQ(eng().time().time_scale(), 1.f);
  EXPECT_TRUE(eng().platform().cursor_visible());
  EXPECT_FALSE(eng().platform().cursor_locked());
  EXPECT_TRUE(shown(menu().LiveMenu));
  EXPECT_TRUE(shown(menu().carCam));
  EXPECT_FALSE(shown(menu().selectionCam));
}

TEST_F(MenuCommands, StartAfterTheLastLevelOpensThatList) {
  struct Case {
    MainMenu::mode mode;
    int list_panel;
  };
  for (const Case& c : {Case{MainMenu::checkpoint, 2}, Case{MainMenu::challenging, 13}}) {
    // The reset comes before the statics are set, so each round begins clean and the start step
    // sees only these two values.
    reset_process();
    MainMenu::isNext = true;
    MainMenu::myMode = c.mode;
    launch();
    EXPECT_TRUE(panel_shown(c.list_panel));
    EXPECT_FALSE(panel_shown(1));
    EXPECT_FALSE(panel_shown(5));
    EXPECT_TRUE(shown(menu().mainClip));
    EXPECT_TRUE(shown(menu().selectionCam));
    EXPECT_FALSE(shown(menu().LiveMenu));
    EXPECT_FALSE(shown(menu().carCam));
    EXPECT_TRUE(MainMenu::isNext);  // the next level start clears it
  }
}

TEST_F(MenuCommands, ReturnFromALevelRearrangesTheBannersOnce) {
  launch({.with_ads = true});
  run(1.f);
  const long hides = sdk_calls("hide_banner");
  const long shows = sdk_calls("display_banner") + sdk_calls("load_banner");
  MainMenu::isMenu = true;
  // Reloads the scene within the same process, so the isMenu flag set above is still there for the
  // new menu to act on and clear.
  engine_->load_scene(0);
  run(0.5f);
  EXPECT_FALSE(MainMenu::isMenu);
  EXPECT_EQ(sdk_calls("hide_banner"), hides + 1);
  EXPECT_EQ(sdk_calls("display_banner") + sdk_calls("load_banner"), shows + 2);
  // With the flag now cleared, a second reload must add no banner calls.
  engine_->load_scene(0);
  run(0.5f);
  EXPECT_EQ(sdk_calls("hide_banner"), hides + 1);
  EXPECT_EQ(sdk_calls("display_banner") + sdk_calls("load_banner"), shows + 2);
}

TEST_F(MenuCommands, PlayInterstitialFollowsTheRemoteFlag) {
  for (const bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    FixedRemoteConfig config;
    // The false round leaves the key out altogether, so a missing value must count as off.
    if (flag) config.values["TLX572_play_interstitial"] = "true";
    relaunch({.with_ads = true});
    // Keeps the mediation already in use and swaps only the configuration, so the ad calls can
    // still be counted.
    sdk::Services services{sdk::services(eng()).mediation, config};
    sdk::provide(eng(), &services);
    run(1.f);
    const long interstitials = sdk_calls("show_interstitial") + sdk_calls("load_interstitial");
    menu().MenuSelection("play");
    EXPECT_EQ(eng().log().contains("9999999999999"), flag);
    EXPECT_EQ(eng().log().contains("8888888888888"), flag);
    EXPECT_EQ(sdk_calls("show_interstitial") + sdk_calls("load_interstitial"),
              interstitials + (flag ? 1 : 0));
    // The services and configuration are locals of this loop body and their address was handed to
    // the engine, so the engine has to go before they do.
    engine_.reset();
  }
}

TEST_F(MenuCommands, SandboxDefaultShowsNoInterstitialAtPlay) {
  // Here the remote configuration is left as the launch set it up, and the play command must not
  // trigger the ad.
  launch({.with_ads = true});
  run(1.f);
  menu().MenuSelection("play");
  EXPECT_FALSE(eng().log().contains("9999999999999"));
}

TEST_F(MenuCommands, ExternalPagesNeedTheInternet) {
  struct Case {
    const char* word;
    std::string url;
  };
  for (const Case& c :
       {Case{"policy", "https://pages.test/policy"}, Case{"rateus", "https://pages.test/store"},
        Case{"more", "https://pages.test/developer"}}) {
    SCOPED_TRACE(c.word);
    relaunch({});
    // Set after the relaunch because it brings up a new menu object.
    menu().privacyPolicyUrl = "https://pages.test/policy";
    menu().storePageUrl = "https://pages.test/store";
    menu().developerPageUrl = "https://pages.test/developer";
    eng().platform().set_reachability(engine::Reachability::NotReachable);
    menu().MenuSelection(c.word);
    EXPECT_TRUE(shown(menu().noInternet));
    EXPECT_TRUE(eng().platform().opened_urls().empty());
    // Hidden by hand so that the later check proves the second attempt did not raise the notice
    // again.
    menu().noInternet->set_active(false);
    // A mobile data connection is enough; the pages do not require any other kind.
    eng().platform().set_reachability(engine::Reachability::ViaCarrierData);
    menu().MenuSelection(c.word);
    EXPECT_FALSE(shown(menu().noInternet));
    // Comparing the whole list also proves that the page opened once and the offline attempt left
    // nothing queued.
    EXPECT_EQ(eng().platform().opened_urls(), std::vector<std::string>{c.url});
  }
}

TEST_F(MenuCommands, TouchAndSteerSetTheControlScheme) {
  launch();
  // Steer goes first so that the touch command must actually change the scheme and cannot pass on
  // a value that was already there.
  menu().MenuSelection("steer");
  EXPECT_EQ(vehicle::control_scheme(), vehicle::ControlScheme::SteeringWheel);
  menu().MenuSelection("touch");
  EXPECT_EQ(vehicle::control_scheme(), vehicle::ControlScheme::TouchButtons);
}

TEST_F(MenuCommands, CoinLabelFollowsTheStoreEveryFrame) {
  launch();
  prefs_.set_int("coins", 1234);
  frame();
  EXPECT_EQ(menu().totalCoins->text(), "1234");
  // A lower value follows the higher one, so the label must copy the store and not merely count
  // upwards.
  prefs_.set_int("coins", 7);
  frame();
  EXPECT_EQ(menu().totalCoins->text(), "7");
}

TEST_F(MenuCommands, ShownCarSlidesAFifthOfTheWayEachFrame) {
  launch();
  car(1).transform().set_position({10.f, 0.f, 5.f});
  car(2).transform().set_position({10.f, 0.f, 5.f});  // inactive: stays
  frame();
  // Each frame removes a fifth of the distance to the origin: x goes from 10 to 8 and then 6.4,
  // and z from 5 to 4.
  EXPECT_NEAR(car(1).transform().position().x, 8.f, 1e-4f);
  EXPECT_NEAR(car(1).transform().position().z, 4.f, 1e-4f);
  frame();
  EXPECT_NEAR(car(1).transform().position().x, 6.4f, 1e-4f);
  EXPECT_EQ(car(2).transform().position().x, 10.f);
}

}  // namespace
}  // namespace menu_test
