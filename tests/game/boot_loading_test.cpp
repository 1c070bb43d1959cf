// The loading screens and the menu's loading sequence into the level scene: what shows at once,
// what one frame later, the interstitial at 2 s and the level scene at 5 s, with and without
// the ad layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/ads/AdsManager.h"
#include "game/ads/PelmarAdsManager.h"
#include "game/game.h"
#include "game/menu/MainMenu.h"
#include "game/scenes/level_scene.h"
#include "game/scenes/menu_scene.h"
#include "game/state/Loading1.h"
#include "game/state/Loading2.h"
#include "sdk/sandbox_ledger.h"
#include "tests/game/scene_fixture.h"

namespace {

using game_test::GameFixture;
using sdk::MediationCall;

long ad_calls(const sdk::SandboxLedger& ledger, MediationCall a, MediationCall b) {
  return ledger.calls(a) + ledger.calls(b);
}
// Loads and displays are added up, so a test can compare totals before and after a step without
// depending on which of the two the ad layer chose.
long banner_calls(const sdk::SandboxLedger& ledger) {
  return ad_calls(ledger, MediationCall::LoadBanner, MediationCall::DisplayBanner);
}
long interstitial_calls(const sdk::SandboxLedger& ledger) {
  return ad_calls(ledger, MediationCall::LoadInterstitial, MediationCall::ShowInterstitial);
}

// A scene 0 holding one loading screen component, and an empty scene 1.
class LoadingScreenTest : public ::testing::Test {
 protected:
  // The component is added before the object is switched to `active`, and no frame runs in
  // between, so an inactive screen never gets to start its component.
  template <class T>
  void start_with(bool active) {
    engine_.set_prefs(&prefs_);
    engine_.register_scene(0, [active](engine::Scene& s) {
      auto& go = s.engine().create_object("LoadingScreen");
      go.add_component<T>();
      go.set_active(active);
    });
    engine_.register_scene(1, [](engine::Scene& s) { s.engine().create_object("Level"); });
    // Time scale and cursor are set to the opposite of what Loading1 leaves behind, so a component
    // that does nothing cannot pass by accident.
    engine_.time().set_time_scale(0.25f);
    engine_.platform().set_cursor_visible(false);
    engine_.platform().set_cursor_locked(true);
    engine_.load_scene_now(0);
  }
  // Unscaled time is used because the time scale starts at 0.25 and the components change it. The
  // 1e-6 absorbs rounding in the summed frame times, which could otherwise add a frame.
  void run_for(float seconds) {
    const double until = engine_.time().unscaled_time() + seconds - 1e-6;
    while (engine_.time().unscaled_time() < until) engine_.step_frame(1.f / 60.f);
  }
  engine::MemorySaveStore prefs_;
  engine::Engine engine_;
};

TEST_F(LoadingScreenTest, Loading1SetsTimeAndCursorThenLoadsTheLevelAfterThreeSeconds) {
  start_with<Loading1>(true);
  engine_.step_frame(1.f / 60.f);
  EXPECT_EQ(engine_.time().time_scale(), 1.f);
  EXPECT_TRUE(engine_.platform().cursor_visible());
  EXPECT_FALSE(engine_.platform().cursor_locked());
  // With the frame above this makes about 2.92 s, just short of the load; the next 0.15 s goes
  // past 3 s.
  run_for(2.9f);
  EXPECT_EQ(engine_.active_scene_index(), 0);
  run_for(0.15f);
  EXPECT_EQ(engine_.active_scene_index(), 1);
}

TEST_F(LoadingScreenTest, Loading1OnAScreenNeverShownLoadsNothing) {
  start_with<Loading1>(false);
  // Ten seconds is far beyond the 3 s delay, and the untouched time scale shows that the component
  // did not start at all.
  run_for(10.f);
  EXPECT_EQ(engine_.active_scene_index(), 0);
  EXPECT_EQ(engine_.time().time_scale(), 0.25f);
}

TEST_F(LoadingScreenTest, Loading2OnlySetsTheTimeScale) {
  start_with<Loading2>(true);
  engine_.step_frame(1.f / 60.f);
  EXPECT_EQ(engine_.time().time_scale(), 1.f);
  // The cursor is still hidden as start_with() left it, in contrast to Loading1.
  EXPECT_FALSE(engine_.platform().cursor_visible());
  run_for(10.f);
  EXPECT_EQ(engine_.active_scene_index(), 0);
}

class LoadingSequenceTest : public GameFixture {};

TEST_F(LoadingSequenceTest, PanelAtOnceBannerOneFrameLaterInterstitialAtTwoLevelAtFive) {
  launch();
  run_for(1.5f);  // the ad layer's own start-up requests are done
  ASSERT_EQ(eng().active_scene_index(), 0);
  // The start-up has already made requests, so the sequence is measured against these totals.
  const long banners = banner_calls(ledger_);
  const long interstitials = interstitial_calls(ledger_);

  ASSERT_TRUE(game::menu_selection(eng(), "level3"));
  // No frame has run since the command, so these panels must change within the call itself, while
  // the banner request waits for the next frame.
  EXPECT_TRUE(shown("Canvas/MainMenu/LoadingPanel"));
  EXPECT_TRUE(shown("Canvas/loadingAds"));
  EXPECT_FALSE(shown("Canvas/MainMenu/CheckpointLevels"));
  EXPECT_FALSE(shown("Canvas/MainMenu/ModeSelection"));
  EXPECT_EQ(banner_calls(ledger_), banners);

  frames(1);
  EXPECT_EQ(banner_calls(ledger_), banners + 1);

  // Together with the single frame this is about 1.92 s, before the interstitial. The next 0.15 s
  // leads to about 2.07 s, where the request is made and the ad overlay is gone.
  run_for(1.9f);
  EXPECT_EQ(interstitial_calls(ledger_), interstitials);
  EXPECT_TRUE(shown("Canvas/loadingAds"));
  run_for(0.15f);
  EXPECT_EQ(interstitial_calls(ledger_), interstitials + 1);
  EXPECT_FALSE(shown("Canvas/loadingAds"));

  run_for(2.85f);  // 4.9 s after the command
  EXPECT_EQ(eng().active_scene_index(), 0);
  // Moves from about 4.92 s to 5.12 s, across the 5 s mark.
  run_for(0.2f);
  EXPECT_EQ(eng().active_scene_index(), 1);
  EXPECT_EQ(var("levelNo"), "3");
}

// The same flow with no ad layer at all: no SDK services and no ad objects in the menu.
class NoAdsTest : public GameFixture {
 protected:
  // Builds its own engine in place of launch(), so no SDK services are provided. Both scenes are
  // registered, since the loading sequence still has to reach the level by its index.
  void launch_without_ads() {
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&prefs_);
    engine_->register_scene(game::kMenuSceneIndex, [](engine::Scene& s) {
      game::build_menu_scene(s, game::MenuSceneOptions{.with_ads = false});
    });
    engine_->register_scene(game::kLevelSceneIndex,
                            [](engine::Scene& s) { game::build_level_scene(s); });
    engine_->load_scene_now(game::kMenuSceneIndex);
  }
};

TEST_F(NoAdsTest, TheLevelStillLoadsFiveSecondsAfterTheCommand) {
  launch_without_ads();
  frames(2);
  EXPECT_FALSE(find("PelmarAdsManager"));
  EXPECT_FALSE(find("AdsManager"));
  // The lookup gives null here, so the loading sequence has to keep its timing without a facade to
  // call.
  EXPECT_EQ(AdsManager::Instance(eng()), nullptr);

  ASSERT_TRUE(game::menu_selection(eng(), "bonus"));
  EXPECT_TRUE(shown("Canvas/MainMenu/LoadingPanel"));
  run_for(4.9f);
  EXPECT_EQ(eng().active_scene_index(), 0);
  run_for(0.2f);
  EXPECT_EQ(eng().active_scene_index(), 1);
  frames(2);
  EXPECT_TRUE(shown("Levels/BonusLevel"));
  // The ledger would show a request from either ad kind; a total of 0 means that the sequence made
  // none.
  EXPECT_EQ(banner_calls(ledger_) + interstitial_calls(ledger_), 0);
}

}  // namespace
