/*
 * Tests the mediation facade against the recording fake: what it requests at start-up, how the
 * banner flag and interstitial readiness choose between loading and showing, and what each SDK
 * event logs. Events travel from the fake through the registered listener to the component, and
 * the resulting calls come back into the fake's record. The static instance, key and app-open flag
 * are shared by the whole process, so the tests also check what a second copy or a destroyed
 * object does to them. Most tests start scene 0 and empty the record before acting, because
 * start-up itself makes requests.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/game/ads_fixture.h"

namespace {

using ads_test::AdsFixture;
using ads_test::kSmartTop;
using Calls = std::vector<std::string>;

TEST_F(AdsFixture, StartUpInitialisesWithTheKeyAndRequestsTheFirstAds) {
  // Loads without running a frame, so the key is checked before Start has had a chance to run.
  engine_->load_scene_now(0);
  EXPECT_EQ(PelmarAdsManager::appKey, "sandbox-key") << "copied when the component is created";
  frame();
  EXPECT_EQ(log_count("Pelmar Technnologu --> Start() init with key sandbox-key"), 1u);
  ASSERT_EQ(fake_.count("init sandbox-key banner,interstitial,rewardedvideo"), 1u);
  // The facade's own order: init, then the banner, then the interstitial.
  Calls own;
  // Picks the facade's own calls out of a record shared with AdsManager. A banner load counts only
  // when exactly the init entry has been kept, so the first one after init gets in; the size is
  // then 2 and later ones are dropped.
  for (const auto& c : fake_.calls)
    if (c.starts_with("init") || c == "load_interstitial" || (c == kSmartTop && own.size() == 1))
      own.push_back(c);
  EXPECT_EQ(own, (Calls{"init sandbox-key banner,interstitial,rewardedvideo", kSmartTop,
                        "load_interstitial"}));
  // Plus one load each from AdsManager's start-up (top left, top right): no banner yet.
  EXPECT_EQ(fake_.count(kSmartTop), 3u);
  EXPECT_EQ(fake_.count("load_interstitial"), 1u);

  ASSERT_EQ(fake_.listeners.size(), 1u);
  const sdk::MediationEvents& e = *fake_.listeners.front();
  // The fake silently skips an empty handler, so a missing subscription has to be looked for
  // directly.
  const bool all_twenty =
      e.banner_loaded && e.banner_load_failed && e.banner_clicked && e.banner_screen_presented &&
      e.banner_screen_dismissed && e.banner_left_application && e.interstitial_ready &&
      e.interstitial_load_failed && e.interstitial_show_succeeded && e.interstitial_show_failed &&
      e.interstitial_clicked && e.interstitial_opened && e.interstitial_closed &&
      e.rewarded_opened && e.rewarded_closed && e.rewarded_availability_changed &&
      e.rewarded_started && e.rewarded_ended && e.rewarded_rewarded && e.rewarded_show_failed;
  EXPECT_TRUE(all_twenty);
}

TEST_F(AdsFixture, BothFacadesSurviveSceneLoads) {
  copies_in_scene_1_ = false;
  start();
  PelmarAdsManager* first = PelmarAdsManager::instance.get();
  AdsManager* corner = AdsManager::_instance.get();
  ASSERT_TRUE(first && corner);
  // Neither object belongs to the new scene, which holds just "Empty", so finding the same
  // pointers afterwards means both were carried over.
  engine_->load_scene(2);
  frame();
  frame();
  EXPECT_EQ(engine_->active_scene_index(), 2);
  EXPECT_EQ(PelmarAdsManager::instance.get(), first);
  EXPECT_EQ(AdsManager::_instance.get(), corner);
  EXPECT_EQ(live<PelmarAdsManager>(), 1u);
}

TEST_F(AdsFixture, InterstitialNotReadyLoadsOnceThenShowsWhenReady) {
  start();
  fake_.take();
  pelmar().showInterstitialAd();
  EXPECT_EQ(fake_.take(), Calls{"load_interstitial"});
  fake_.interstitial_ready = true;
  // The ready event alone must not show the ad. Had it done so, the record below would hold two
  // shows instead of one.
  fake_.fire(&sdk::MediationEvents::interstitial_ready);
  pelmar().showInterstitialAd();
  EXPECT_EQ(fake_.take(), Calls{"show_interstitial"});
}

TEST_F(AdsFixture, RepeatedShowBannerBeforeLoadedRequestsOneLoadPerCall) {
  start();
  fake_.take();
  // Requests aren't merged while one is pending: four calls before the loaded event give four
  // loads.
  for (int i = 0; i < 4; ++i) pelmar().showBannerAd();
  EXPECT_EQ(fake_.take(), Calls(4, kSmartTop));
}

TEST_F(AdsFixture, BannerStateFollowsLoadedHideAndDestroy) {
  start();
  fake_.take();
  EXPECT_FALSE(pelmar()._isBannerAvailable);
  fake_.fire(&sdk::MediationEvents::banner_loaded);
  EXPECT_TRUE(pelmar()._isBannerAvailable);
  pelmar().showBannerAd();
  pelmar().hideBannerAd();
  EXPECT_TRUE(pelmar()._isBannerAvailable) << "hiding keeps the banner";
  // Hiding left the flag set, so this call displays at once. After the destroy below the flag is
  // false and the same call turns into a load request.
  pelmar().showBannerAd();
  pelmar().destroyBannerAd();
  EXPECT_FALSE(pelmar()._isBannerAvailable);
  pelmar().showBannerAd();
  EXPECT_EQ(fake_.take(), (Calls{"display_banner", "hide_banner", "display_banner",
                                 "destroy_banner", kSmartTop}));
  // A failed load leaves the state as it was.
  fake_.fire(&sdk::MediationEvents::banner_load_failed, std::optional<sdk::AdError>());
  EXPECT_FALSE(pelmar()._isBannerAvailable);
}

TEST_F(AdsFixture, SecondCopyDestroysItsObjectAndTheFirstKeepsItsState) {
  start();
  PelmarAdsManager* first = &pelmar();
  AdsManager* corner = AdsManager::_instance.get();
  // Gives the first component a state that the copy could spoil; it is checked again after the
  // second scene has loaded.
  fake_.fire(&sdk::MediationEvents::banner_loaded);
  fake_.take();

  engine_->load_scene(1);  // holds a second copy of both components
  frame();
  frame();
  EXPECT_EQ(engine_->active_scene_index(), 1);
  EXPECT_EQ(PelmarAdsManager::instance.get(), first);
  EXPECT_EQ(AdsManager::_instance.get(), corner);
  EXPECT_EQ(live<PelmarAdsManager>(), 1u);
  EXPECT_EQ(live<AdsManager>(), 1u);
  // The key is static and is overwritten even by the copy that is about to go. The copy's Start
  // never logs, so the SDK is not initialised with that key.
  EXPECT_EQ(PelmarAdsManager::appKey, "second-key") << "every created component copies its key";
  EXPECT_TRUE(first->_isBannerAvailable);
  EXPECT_EQ(fake_.listeners.size(), 1u);
  EXPECT_TRUE(fake_.calls.empty()) << "the copy started the SDK or asked for ads";
  EXPECT_EQ(log_count("Pelmar Technnologu --> Start() init with key sandbox-key"), 1u);
  EXPECT_EQ(log_count("Pelmar Technnologu --> Start() init with key second-key"), 0u);

  // The first still handles events.
  fake_.fire(&sdk::MediationEvents::interstitial_closed);
  // A closed interstitial makes the facade ask for the next one, which shows that the surviving
  // component still receives events.
  EXPECT_EQ(fake_.take(), Calls{"load_interstitial"});
}

TEST_F(AdsFixture, EveryEventLogsItsLine) {
  using E = sdk::MediationEvents;
  start();
  const sdk::AdError err{1001, "No fill"};
  const sdk::Placement placement{"DefaultRewardedVideo", "coins", 1};
  // The log uses two different prefixes, and which one an event gets follows no pattern by ad
  // type. Lines are compared whole, so each case names the exact one.
  const std::string p = "PelmarAdsManager --> Callback: ";
  const std::string q = "QuendixAdsManager --> Callback: ";
  struct Case {
    std::function<void()> fire;
    std::string line;
  };
  // The member pointer is captured by value because the returned closure outlives this call. The
  // same goes for the error in the helper below.
  auto plain = [&](std::function<void()> E::*m) { return [&, m] { fake_.fire(m); }; };
  auto with_error = [&](std::function<void(std::optional<sdk::AdError>)> E::*m,
                        std::optional<sdk::AdError> e) { return [&, m, e] { fake_.fire(m, e); }; };
  // An absent error or placement leaves nothing after the colon. A failed interstitial load logs
  // no error text at all, even though one is passed here.
  const Case cases[] = {
      {plain(&E::banner_loaded), p + "BannerAdLoadedEvent()"},
      {with_error(&E::banner_load_failed, err),
       q + "BannerAdLoadFailedEvent() error: 1001: No fill"},
      {with_error(&E::banner_load_failed, std::nullopt), q + "BannerAdLoadFailedEvent() error: "},
      {plain(&E::banner_clicked), q + "BannerAdClickedEvent()"},
      {plain(&E::banner_screen_presented), q + "BannerAdScreenPresentedEvent()"},
      {plain(&E::banner_screen_dismissed), q + "BannerAdScreenDismissedEvent()"},
      {plain(&E::banner_left_application), q + "BannerAdLeftApplicationEvent()"},
      {plain(&E::interstitial_ready), p + "InterstitialAdReadyEvent()"},
      {with_error(&E::interstitial_load_failed, err), p + "InterstitialAdLoadFailedEvent()"},
      {plain(&E::interstitial_show_succeeded), p + "InterstitialAdShowSucceededEvent()"},
      {with_error(&E::interstitial_show_failed, err),
       p + "InterstitialAdShowFailedEvent() error: 1001: No fill"},
      {with_error(&E::interstitial_show_failed, std::nullopt),
       p + "InterstitialAdShowFailedEvent() error: "},
      {plain(&E::interstitial_clicked), p + "InterstitialAdClickedEvent()"},
      {plain(&E::interstitial_opened), p + "InterstitialAdOpenedEvent()"},
      {plain(&E::interstitial_closed), p + "InterstitialAdClosedEvent()"},
      {plain(&E::rewarded_opened), p + "RewardedVideoAdOpenedEvent()"},
      {plain(&E::rewarded_closed), p + "RewardedVideoAdClosedEvent()"},
      {[&] { fake_.fire(&E::rewarded_availability_changed, true); },
       p + "RewardedVideoAvailabilityChangedEvent() available:True"},
      {[&] { fake_.fire(&E::rewarded_availability_changed, false); },
       p + "RewardedVideoAvailabilityChangedEvent() available:False"},
      {plain(&E::rewarded_started), p + "RewardedVideoAdStartedEvent()"},
      {plain(&E::rewarded_ended), p + "RewardedVideoAdEndedEvent()"},
      {[&] { fake_.fire(&E::rewarded_rewarded, std::optional<sdk::Placement>(placement)); },
       p + "RewardedVideoAdRewardedEvent() placement: " + placement.to_string()},
      {[&] { fake_.fire(&E::rewarded_rewarded, std::optional<sdk::Placement>()); },
       p + "RewardedVideoAdRewardedEvent() placement: "},
      {with_error(&E::rewarded_show_failed, err),
       p + "RewardedVideoAdShowFailedEvent() error: 1001: No fill"},
      {with_error(&E::rewarded_show_failed, std::nullopt),
       p + "RewardedVideoAdShowFailedEvent() error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::size_t before = engine_->log().lines().size();
    c.fire();
    // Stops the test when the count is off, since the last line would then belong to another
    // event.
    ASSERT_EQ(engine_->log().lines().size(), before + 1) << "one line per event";
    EXPECT_EQ(last_log(), c.line);
  }
  // Only the close asks for anything: the next interstitial.
  Calls asked;
  // The start-up calls were not taken, so init and banner loads are filtered out. What is left is
  // the start-up interstitial request and the one that follows the closed event.
  for (const auto& call : fake_.calls)
    if (call != kSmartTop && !call.starts_with("init")) asked.push_back(call);
  EXPECT_EQ(asked, (Calls{"load_interstitial", "load_interstitial"}));
}

TEST_F(AdsFixture, ReadyAndAvailabilityRaiseTheAppOpenFlagOnlyWhenItExists) {
  using E = sdk::MediationEvents;
  start();
  struct Case {
    bool exists;
    std::function<void()> fire;
    bool raised;
  };
  // An availability change raises the flag whether the new value is true or false, and so does a
  // ready interstitial. An opened one does not, and with the app-open component absent the flag
  // stays as it was.
  const Case cases[] = {
      {true, [&] { fake_.fire(&E::rewarded_availability_changed, false); }, true},
      {true, [&] { fake_.fire(&E::rewarded_availability_changed, true); }, true},
      {true, [&] { fake_.fire(&E::interstitial_ready); }, true},
      {true, [&] { fake_.fire(&E::interstitial_opened); }, false},
      {false, [&] { fake_.fire(&E::rewarded_availability_changed, false); }, false},
      {false, [&] { fake_.fire(&E::interstitial_ready); }, false},
  };
  for (const Case& c : cases) {
    // The flag is static and keeps the value of the previous case, so it is cleared before each
    // event.
    AdmobAppOpen::isshowingad = false;
    AdmobAppOpen::present_for_tests = c.exists;
    c.fire();
    EXPECT_EQ(AdmobAppOpen::isshowingad.load(), c.raised);
  }
}

TEST_F(AdsFixture, ApplicationPauseIsForwarded) {
  start();
  engine_->set_application_paused(true);
  engine_->set_application_paused(false);
  EXPECT_EQ(fake_.pauses, (std::vector<bool>{true, false}));
}

TEST_F(AdsFixture, RewardedVideoShowsOnlyWhenAvailable) {
  start();
  fake_.take();
  pelmar().showRewardedVideoAd();
  // Unlike the interstitial, an unavailable rewarded video requests no load; the call only logs.
  EXPECT_TRUE(fake_.calls.empty());
  EXPECT_EQ(last_log(), "PelmarAdsManager --> showRewardedVideoAdQuendix() no rewarded available");
  fake_.rewarded_available = true;
  pelmar().showRewardedVideoAd();
  EXPECT_EQ(fake_.take(), Calls{"show_rewarded ''"});
}

TEST_F(AdsFixture, InstanceReadsEmptyOnceItsObjectIsGone) {
  start();
  engine_->destroy(pelmar().game_object());
  frame();
  EXPECT_FALSE(PelmarAdsManager::instance);
  // The SDK still holds the handlers: they find no component and do nothing.
  const std::size_t lines = engine_->log().lines().size();
  fake_.fire(&sdk::MediationEvents::banner_loaded);
  fake_.fire(&sdk::MediationEvents::interstitial_closed);
  EXPECT_EQ(engine_->log().lines().size(), lines);
}

}  // namespace
