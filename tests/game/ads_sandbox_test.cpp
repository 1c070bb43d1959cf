// The ad components over the sandbox SDK, as the game runs them: real frames, real delays.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "game/ads/AdmobAppOpen.h"
#include "game/ads/AdsManager.h"
#include "game/ads/PelmarAdsManager.h"
#include "sdk/sandbox_ledger.h"
#include "sdk/sandbox_mediation.h"
#include "sdk/sandboxes.h"
#include "sdk/services.h"
#include "sdk/steering.h"

namespace {

class AdsSandboxTest : public ::testing::Test {
 protected:
  // Process-wide state is cleared first so nothing from an earlier test remains. The sandboxes
  // take the engine by reference, so it is built before them, and they exist before the scene
  // loads because its components use the SDK.
  void SetUp() override {
    reset();
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&store_);
    sandboxes_ = std::make_unique<sdk::Sandboxes>(*engine_, ledger_);
    engine_->register_scene(0, [](engine::Scene& s) {
      auto& p = s.engine().create_object("PelmarAdsManager");
      p.add_component<PelmarAdsManager>().AdsKey = "sandbox-app-key-7c1e";
      s.engine().create_object("AdsManager").add_component<AdsManager>();
    });
    engine_->load_scene_now(0);
  }
  // The engine and its scene objects go before the sandboxes. The member order gives the same
  // result, as engine_ is declared last.
  void TearDown() override {
    engine_.reset();
    sandboxes_.reset();
    reset();
  }
  static void reset() { engine::reset_process_state(); }
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i)
      engine_->step_frame(1.f / 60.f);
  }
  long calls(const char* name) { return sdk::call_count(ledger_, name); }
  bool logged(const char* text) { return engine_->log().contains(text); }

  engine::MemorySaveStore store_;
  sdk::SandboxLedger ledger_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(AdsSandboxTest, FirstBannerAndInterstitialArriveAfterTheirDelays) {
  sdk::SandboxMediation* m = &sandboxes_->mediation();
  ASSERT_NE(m, nullptr);
  // After 0.4 s the requests are out but no banner has arrived; it comes by 0.6 s and the
  // interstitial by 1.1 s. Each check sits between two arrivals, so changed sandbox delays would
  // break these times.
  run(0.4);
  EXPECT_EQ(calls("init"), 1);
  EXPECT_EQ(calls("load_banner"), 3);
  EXPECT_FALSE(PelmarAdsManager::instance->_isBannerAvailable);
  run(0.2);
  EXPECT_TRUE(PelmarAdsManager::instance->_isBannerAvailable);
  EXPECT_TRUE(m->banner_visible());
  EXPECT_FALSE(m->is_interstitial_ready());
  run(0.5);
  EXPECT_TRUE(m->is_interstitial_ready());
  EXPECT_TRUE(logged("PelmarAdsManager --> Callback: InterstitialAdReadyEvent()"));
}

TEST_F(AdsSandboxTest, ShownInterstitialClosesAndTheNextOneIsRequested) {
  // Long enough for the first interstitial to be ready; a show needs one.
  run(1.1);
  AdsManager::Instance(*engine_)->ShowInterstitial();
  run(0.1);
  EXPECT_TRUE(sandboxes_->mediation().interstitial_showing());
  EXPECT_TRUE(logged("PelmarAdsManager --> Callback: InterstitialAdShowSucceededEvent()"));
  std::string err;
  // The sandbox keeps the ad open until it is told to close it, so the close event comes at a
  // known moment.
  ASSERT_TRUE(sdk::steer(*sandboxes_, "mediation", "interstitial-close", {}, err)) << err;
  run(0.1);
  EXPECT_FALSE(sandboxes_->mediation().interstitial_showing());
  EXPECT_TRUE(logged("PelmarAdsManager --> Callback: InterstitialAdClosedEvent()"));
  // One load from the start-up and one caused by the close.
  EXPECT_EQ(calls("load_interstitial"), 2);
  run(1.0);
  EXPECT_TRUE(sandboxes_->mediation().is_interstitial_ready());
}

TEST_F(AdsSandboxTest, NoFillLogsTheErrorAndLeavesTheBannerUnavailable) {
  std::string err;
  // Fill is switched off before the first frame runs, so the first requests already fail. The 1.5
  // s then outlast both the banner and the interstitial delay.
  ASSERT_TRUE(sdk::steer(*sandboxes_, "mediation", "fill", {"off"}, err)) << err;
  run(1.5);
  EXPECT_FALSE(PelmarAdsManager::instance->_isBannerAvailable);
  EXPECT_TRUE(
      logged("QuendixAdsManager --> Callback: BannerAdLoadFailedEvent() error: 1001: No fill"));
  EXPECT_TRUE(logged("PelmarAdsManager --> Callback: InterstitialAdLoadFailedEvent()"));
  EXPECT_FALSE(sandboxes_->mediation().banner_visible());
}

TEST_F(AdsSandboxTest, PauseReachesTheSdk) {
  run(0.1);
  engine_->set_application_paused(true);
  engine_->set_application_paused(false);
  // The vector compares order and number: one pause, then one resume, with no repeats.
  EXPECT_EQ(sandboxes_->mediation().pause_calls(), (std::vector<bool>{true, false}));
}

}  // namespace
