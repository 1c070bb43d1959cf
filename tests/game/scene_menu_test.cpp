// The menu scene as built by the game: panel order, first-load activity, wiring of the menu
// controller, buttons that send their command words, and the long-lived ad objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/ads/AdsManager.h"
#include "game/ads/PelmarAdsManager.h"
#include "game/game.h"
#include "game/menu/MainMenu.h"
#include "game/scenes/menu_scene.h"
#include "game/state/Loading2.h"
#include "tests/game/scene_fixture.h"

namespace {

using game_test::GameFixture;

// Drives the menu scene that the game itself builds, from start-up to button presses. SetUp
// launches the game and runs one frame, so a test begins with a newly built menu. reload_menu then
// plays the return from a level inside the same process, while a further launch() plays a new
// process. Tests find objects by their path under Canvas, press them through click, and read the
// outcome from MainMenu, from panel visibility, from stored variables or from the platform.
class MenuSceneTest : public GameFixture {
 protected:
  void SetUp() override {
    // Overriding SetUp replaces the base version, so it is called by hand, and before launch().
    GameFixture::SetUp();
    launch();
    frames(1);
  }
  // Gives false when the path finds nothing, when the object has no Button or when the button
  // refuses the click. A wrong path therefore fails the caller's ASSERT_TRUE instead of
  // dereferencing null.
  bool click(std::string_view path) {
    engine::GameObject* go = find(path);
    engine::Button* b = go ? go->get_component<engine::Button>() : nullptr;
    return b && b->click();
  }
  // Runs one frame after the load so that checks look at the new menu. Look menu objects up again
  // after this call instead of keeping pointers from before it.
  void reload_menu() {
    eng().load_scene(game::kMenuSceneIndex);
    frames(1);
  }
};

TEST_F(MenuSceneTest, TheMenuControllerHoldsItsFifteenPanelsInOrder) {
  engine::GameObject* menu = find("Canvas/MainMenu");
  ASSERT_TRUE(menu);
  ASSERT_TRUE(MainMenu::Instance);
  // The published controller must sit on this very object, not merely be non-null.
  EXPECT_EQ(&MainMenu::Instance->game_object(), menu);
  // Position counts as much as name, because panels are also addressed by number: MainPanel has to
  // be 1 and AgreementPanel 5 for the panel(p) loop in the agreement test to mean what it says.
  const std::vector<std::string> expected = {
      "LoadingPanel",   "MainPanel",      "CheckpointLevels", "ExitPanel",         "SettingsPanel",
      "AgreementPanel", "ShowroomPanel",  "RimPanel",         "DailyRewardPanel",  "FreeCoinsPanel",
      "UnlockCarPanel", "MoreGamesPanel", "CreditsPanel",     "ChallengingLevels", "ModeSelection"};
  std::vector<std::string> names;
  for (const auto& c : menu->children()) names.push_back(c->name());
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(menu->child(0)->get_component<Loading2>());
}

TEST_F(MenuSceneTest, EachMenuPanelNameAddressesThatPanel) {
  const std::vector<std::pair<MenuPanel, std::string>> cases = {
      {MenuPanel::Loading, "LoadingPanel"},
      {MenuPanel::Main, "MainPanel"},
      {MenuPanel::CheckpointLevels, "CheckpointLevels"},
      {MenuPanel::Exit, "ExitPanel"},
      {MenuPanel::Settings, "SettingsPanel"},
      {MenuPanel::Agreement, "AgreementPanel"},
      {MenuPanel::Showroom, "ShowroomPanel"},
      {MenuPanel::Rim, "RimPanel"},
      {MenuPanel::DailyReward, "DailyRewardPanel"},
      {MenuPanel::FreeCoins, "FreeCoinsPanel"},
      {MenuPanel::UnlockCar, "UnlockCarPanel"},
      {MenuPanel::MoreGames, "MoreGamesPanel"},
      {MenuPanel::Credits, "CreditsPanel"},
      {MenuPanel::ChallengingLevels, "ChallengingLevels"},
      {MenuPanel::ModeSelection, "ModeSelection"},
  };
  for (const auto& [which, name] : cases) {
    engine::GameObject* p = find("Canvas/MainMenu/" + name);
    ASSERT_TRUE(p) << name;
    // Compares object addresses, so an enum value that leads to some other existing panel fails
    // too.
    EXPECT_EQ(MainMenu::Instance->panel(which), p) << name;
  }
}

TEST_F(MenuSceneTest, TheFirstMenuOfAProcessGreetsWithTheAgreement) {
  struct Step {
    const char* when;
    bool agreement, main_panel, main_clip;
  };
  // Checks one moment of the sequence in full. The steps share one test because each outcome
  // depends on what the process has already shown.
  auto check = [&](const Step& s) {
    EXPECT_EQ(shown("Canvas/MainMenu/AgreementPanel"), s.agreement) << s.when;
    EXPECT_EQ(shown("Canvas/MainMenu/MainPanel"), s.main_panel) << s.when;
    EXPECT_EQ(shown("Canvas/mainClip"), s.main_clip) << s.when;
    // Numbers 1 and 5 are left out since the main and agreement panels are checked by path above;
    // the other thirteen must be off at each step.
    for (int p : {0, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14})
      EXPECT_FALSE(MainMenu::Instance->panel(p)->active_self()) << s.when << " panel " << p;
  };
  check({"first start", true, true, false});
  // Same process, so the agreement stays away and mainClip is on at once. The relaunch below
  // brings the greeting back, which shows that the memory of it lasts no longer than the process.
  reload_menu();
  check({"back from a level", false, true, true});
  launch();
  frames(1);
  check({"relaunch", true, true, false});
  // Agreeing leads to the same picture as the reload: agreement closed, mainClip on, main panel
  // still shown.
  ASSERT_TRUE(click("Canvas/MainMenu/AgreementPanel/btn_agree"));
  EXPECT_TRUE(shown("Canvas/MainMenu/MainPanel"));
  EXPECT_TRUE(shown("Canvas/mainClip"));
  EXPECT_FALSE(shown("Canvas/MainMenu/AgreementPanel"));
}

TEST_F(MenuSceneTest, EveryFieldOfTheMenuControllerIsWired) {
  MainMenu& m = *MainMenu::Instance;
  // Pairs a name with each handle's state so that a failure says which field is unset. Of the
  // numbered fields just the two ends are listed, such as car1 and car8; car5 and purchase3 are
  // sampled by name further down.
  const std::vector<std::pair<const char*, bool>> fields = {
      {"car1", bool(m.car1)},
      {"car8", bool(m.car8)},
      {"progress_1", bool(m.progress_1)},
      {"progress_8", bool(m.progress_8)},
      {"purchase1", bool(m.purchase1)},
      {"purchase7", bool(m.purchase7)},
      {"MidPoint", bool(m.MidPoint)},
      {"leftPos", bool(m.leftPos)},
      {"rightPos", bool(m.rightPos)},
      {"left", bool(m.left)},
      {"right", bool(m.right)},
      {"totalCoins", bool(m.totalCoins)},
      {"CoinsCars", bool(m.CoinsCars)},
      {"SoundOn", bool(m.SoundOn)},
      {"SoundOff", bool(m.SoundOff)},
      {"SoundOnImg", bool(m.SoundOnImg)},
      {"SoundOffImage", bool(m.SoundOffImage)},
      {"mainClip", bool(m.mainClip)},
      {"selectionCam", bool(m.selectionCam)},
      {"LiveMenu", bool(m.LiveMenu)},
      {"carCam", bool(m.carCam)},
      {"noInternet", bool(m.noInternet)},
      {"RimPanel", bool(m.RimPanel)},
      {"RimsButton", bool(m.RimsButton)},
      {"RimPanelBack", bool(m.RimPanelBack)},
      {"loadingAds", bool(m.loadingAds)},
      {"notEnoughMsg", bool(m.notEnoughMsg)},
      {"successMsg", bool(m.successMsg)},
      {"coinsMsg", bool(m.coinsMsg)},
      {"tryCarWithAd1", bool(m.tryCarWithAd1)},
      {"tryCarWithAd2", bool(m.tryCarWithAd2)},
      {"clickSound", bool(m.clickSound)},
      {"selectButton", bool(m.selectButton)},
  };
  for (const auto& [name, wired] : fields) EXPECT_TRUE(wired) << name;
  // Wired objects carry their field's name.
  EXPECT_EQ(m.car5->name(), "car5");
  EXPECT_EQ(m.purchase3->name(), "purchase3");
  EXPECT_EQ(m.selectionCam->name(), "selectionCam");
  // A handle to the wrong object would still count as wired, so the two camera fields must also
  // lead to a Camera.
  EXPECT_TRUE(m.selectionCam->get_component<engine::Camera>());
  EXPECT_TRUE(m.carCam->get_component<engine::Camera>());
  EXPECT_EQ(m.vehicleData.size(), 8u);
}

TEST_F(MenuSceneTest, ButtonsSendTheirCommandWords) {
  struct Case {
    const char* path;
    const char* var;
    const char* value;
    const char* now_shown;
  };
  // Paths are relative to Canvas/MainMenu. For example, btn_level7 under ChallengingLevels must
  // leave levelNo at 7 and show LoadingPanel, whereas btn_checkpoint sets myMode to 0 and goes on
  // to the level list.
  const Case cases[] = {
      {"ModeSelection/btn_checkpoint", "myMode", "0", "Canvas/MainMenu/CheckpointLevels"},
      {"ModeSelection/btn_challenging", "myMode", "1", "Canvas/MainMenu/ChallengingLevels"},
      {"ModeSelection/btn_timermode", "myMode", "4", "Canvas/MainMenu/LoadingPanel"},
      {"ModeSelection/btn_bonus", "levelNo", "5", "Canvas/MainMenu/LoadingPanel"},
      {"ModeSelection/btn_free", "myMode", "2", "Canvas/MainMenu/LoadingPanel"},
      {"ChallengingLevels/btn_level7", "levelNo", "7", "Canvas/MainMenu/LoadingPanel"},
      {"CheckpointLevels/btn_level1", "levelNo", "1", "Canvas/MainMenu/LoadingPanel"},
      {"MainPanel/btn_play", "carNumber", "1", "Canvas/MainMenu/ShowroomPanel"},
      {"MainPanel/btn_setting", "levelNo", "0", "Canvas/MainMenu/SettingsPanel"},
  };
  for (const Case& c : cases) {
    // A new launch per row, so that a panel opened by the previous click cannot satisfy this row's
    // check.
    launch();
    frames(1);
    engine::GameObject* go = find(std::string("Canvas/MainMenu/") + c.path);
    ASSERT_TRUE(go) << c.path;
    engine::Button* b = go->get_component<engine::Button>();
    ASSERT_TRUE(b) << c.path;
    b->interactable = true;  // level buttons wait for the progress; the command is what counts
    // Clicks reach only objects active in the hierarchy: show the button's panel first.
    go->parent()->set_active(true);
    ASSERT_TRUE(b->click()) << c.path;
    EXPECT_EQ(var(c.var), c.value) << c.path;
    EXPECT_TRUE(shown(c.now_shown)) << c.path;
  }
}

TEST_F(MenuSceneTest, LevelButtonsOpenUpToTheStoredProgress) {
  // Stored before launch(), since the menu from SetUp was built without these values. "levels"
  // governs the checkpoint buttons and "levels2" the challenging ones, so 1 to 4 and 1 to 2 must
  // be open.
  prefs_.set_int("levels", 4);
  prefs_.set_int("levels2", 2);
  launch();
  frames(1);
  for (int n = 1; n <= 20; ++n) {
    engine::GameObject* go = find("Canvas/MainMenu/CheckpointLevels/btn_level" + std::to_string(n));
    ASSERT_TRUE(go) << n;
    EXPECT_EQ(go->get_component<engine::Button>()->interactable, n <= 4) << "checkpoint " << n;
  }
  for (int n = 1; n <= 10; ++n) {
    engine::GameObject* go =
        find("Canvas/MainMenu/ChallengingLevels/btn_level" + std::to_string(n));
    ASSERT_TRUE(go) << n;
    EXPECT_EQ(go->get_component<engine::Button>()->interactable, n <= 2) << "challenging " << n;
  }
  EXPECT_FALSE(find("Canvas/MainMenu/ChallengingLevels/btn_level11"));
}

TEST_F(MenuSceneTest, OneOfEachAdObjectSurvivesMenuReloads) {
  ASSERT_TRUE(PelmarAdsManager::instance);
  // Kept across the reloads: if it still equals the instance afterwards, the object itself
  // survived and was not replaced by a new one.
  const engine::Handle<PelmarAdsManager> pelmar = PelmarAdsManager::instance;
  EXPECT_EQ(pelmar->AdsKey, game::settings().ads_app_key);
  for (int i = 0; i < 2; ++i) reload_menu();
  frames(1);
  EXPECT_EQ(PelmarAdsManager::instance, pelmar);
  int pelmars = 0, corners = 0;
  std::vector<engine::GameObject*> roots;
  eng().roots(roots);
  for (engine::GameObject* r : roots) {
    // The comparison adds 0 or 1. Only root objects are searched, so an ad object moved under a
    // parent would not be counted.
    pelmars += r->get_component<PelmarAdsManager>() != nullptr;
    corners += r->get_component<AdsManager>() != nullptr;
  }
  EXPECT_EQ(pelmars, 1);
  EXPECT_EQ(corners, 1);
}

TEST_F(MenuSceneTest, TheNoInternetNoticeClosesItself) {
  // Set before the command, because being offline is what makes "rateus" show the notice and open
  // no URL.
  eng().platform().set_reachability(engine::Reachability::NotReachable);
  ASSERT_TRUE(game::menu_selection(eng(), "rateus"));
  EXPECT_TRUE(shown("Canvas/noInternet"));
  EXPECT_TRUE(eng().platform().opened_urls().empty());
  ASSERT_TRUE(click("Canvas/noInternet/btn_close"));
  EXPECT_FALSE(shown("Canvas/noInternet"));
}

}  // namespace
