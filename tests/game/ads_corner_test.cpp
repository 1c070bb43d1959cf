/*
 * Checks, call by call, what the corner facade's operations send to the recording mediation fake.
 * Each test starts scene 0 through the shared fixture and, where it counts calls, first empties
 * the record of start-up requests so that only its own remain. The facade reaches the SDK through
 * the mediation facade's component, so destroying that component silences it. The last test covers
 * the static instance handle, which a scene search refills and which reads empty once its object
 * is destroyed.
 */
#include <gtest/gtest.h>

#include "tests/game/ads_fixture.h"

namespace {

using ads_test::AdsFixture;
using ads_test::kSmartTop;
using Calls = std::vector<std::string>;
using Op = void (AdsManager::*)();

// Nine entries, matching the nine calls expected in the tests below; a new operation has to change
// both.
const Op kShows[] = {&AdsManager::ShowBannerTopLeft,
                     &AdsManager::ShowBannerTopRight,
                     &AdsManager::ShowBannerBottomLeft,
                     &AdsManager::ShowBannerBottomRight,
                     &AdsManager::ShowBannerTopLeftLarge,
                     &AdsManager::ShowBannerTopRightLarge,
                     &AdsManager::ShowBannerBottomLeftLarge,
                     &AdsManager::ShowBannerBottomRightLarge,
                     &AdsManager::ShowBannerSmart};
const Op kHides[] = {&AdsManager::HideBannerTopLeft,
                     &AdsManager::HideBannerTopRight,
                     &AdsManager::HideBannerBottomLeft,
                     &AdsManager::HideBannerBottomRight,
                     &AdsManager::HideBannerTopLeftLarge,
                     &AdsManager::HideBannerTopRightLarge,
                     &AdsManager::HideBannerBottomLeftLarge,
                     &AdsManager::HideBannerBottomRightLarge,
                     &AdsManager::HideBannerSmart};

TEST_F(AdsFixture, EveryCornerAndSizeDrivesTheOneTopBanner) {
  start();
  AdsManager* ads = AdsManager::Instance(*engine_);
  ASSERT_NE(ads, nullptr);
  fake_.take();
  for (Op op : kShows) (ads->*op)();
  EXPECT_EQ(fake_.take(), Calls(9, kSmartTop)) << "not loaded yet: each asks for a load";
  // Marks the banner as available, so the same nine operations now display it instead of
  // requesting another load.
  fake_.fire(&sdk::MediationEvents::banner_loaded);
  for (Op op : kShows) (ads->*op)();
  EXPECT_EQ(fake_.take(), Calls(9, "display_banner"));
  for (Op op : kHides) (ads->*op)();
  EXPECT_EQ(fake_.take(), Calls(9, "hide_banner"));
}

TEST_F(AdsFixture, InterstitialMomentsRouteToTheMediationFacade) {
  start();
  AdsManager* ads = AdsManager::Instance(*engine_);
  ASSERT_NE(ads, nullptr);
  fake_.take();
  ads->ShowInterstitial();
  ads->GamePlay();
  ads->Exit();
  ads->RequestInterstitial();
  ads->DestroyInterstitial();
  // Five operations leave just three requests while no interstitial is ready, so two of them send
  // nothing to the SDK.
  EXPECT_EQ(fake_.take(), Calls(3, "load_interstitial"));
  fake_.interstitial_ready = true;
  ads->GamePlay();
  EXPECT_EQ(fake_.take(), Calls{"show_interstitial"});
}

TEST_F(AdsFixture, EveryOperationIsSkippedWithoutTheMediationFacade) {
  start();
  AdsManager* ads = AdsManager::Instance(*engine_);
  ASSERT_NE(ads, nullptr);
  engine_->destroy(PelmarAdsManager::instance->game_object());
  frame();
  fake_.take();
  for (Op op : kShows) (ads->*op)();
  for (Op op : kHides) (ads->*op)();
  ads->ShowInterstitial();
  ads->GamePlay();
  ads->Exit();
  EXPECT_TRUE(fake_.calls.empty());
}

TEST_F(AdsFixture, InstanceSearchesTheLoadedScenesWhenEmpty) {
  start();
  AdsManager* live_one = AdsManager::_instance.get();
  ASSERT_NE(live_one, nullptr);
  // Empties only the static handle; the component stays in its scene, so the next lookup has to
  // find it by searching.
  AdsManager::_instance.reset();
  EXPECT_EQ(AdsManager::Instance(*engine_), live_one);
  EXPECT_EQ(AdsManager::_instance.get(), live_one) << "the found one is kept";

  // Gone from every scene: empty.
  engine_->destroy(live_one->game_object());
  frame();
  EXPECT_FALSE(AdsManager::_instance);
  EXPECT_EQ(AdsManager::Instance(*engine_), nullptr);
}

}  // namespace
