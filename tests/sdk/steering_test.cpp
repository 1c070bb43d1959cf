#include "sdk/steering.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/save_store.h"
#include "sdk/sandbox_ledger.h"
#include "sdk/sandbox_mediation.h"
#include "sdk/services.h"

namespace {

class SteeringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sdk::reset_process_state();
    sdk::SandboxLedger::get().clear();
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&store_);
    engine_->register_scene(0, [](engine::Scene& s) { s.engine().create_object("Menu"); });
    engine_->register_scene(1, [](engine::Scene& s) { s.engine().create_object("Level"); });
  }
  void TearDown() override {
    engine_.reset();
    sdk::reset_process_state();
    sdk::SandboxLedger::get().clear();
  }
  bool steer(std::string_view name, std::string_view event, std::vector<std::string> args = {}) {
    return sdk::steer(*engine_, name, event, args, error_);
  }
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i)
      engine_->step_frame(1.f / 60.f);
  }

  engine::MemorySaveStore store_;
  std::unique_ptr<engine::Engine> engine_;
  std::string error_;
};

TEST_F(SteeringTest, SwitchesAndServerValuesReachTheLedger) {
  auto& ledger = sdk::SandboxLedger::get();
  ASSERT_TRUE(steer("mediation", "fill", {"off"})) << error_;
  ASSERT_TRUE(steer("mediation", "auto", {"off"})) << error_;
  EXPECT_FALSE(ledger.fill);
  EXPECT_FALSE(ledger.auto_complete);
  ASSERT_TRUE(steer("mediation", "fill", {"on"})) << error_;
  EXPECT_TRUE(ledger.fill);
  ASSERT_TRUE(steer("remoteconfig", "set", {"TLX572_play_interstitial", "true"})) << error_;
  EXPECT_EQ(ledger.server_values.at("TLX572_play_interstitial"), "true");
  ASSERT_TRUE(steer("remoteconfig", "unset", {"TLX572_play_interstitial"})) << error_;
  EXPECT_TRUE(ledger.server_values.empty());
  const std::pair<const char*, sdk::FetchOutcome> outcomes[] = {
      {"fail", sdk::FetchOutcome::Fail},
      {"throttle", sdk::FetchOutcome::Throttle},
      {"ok", sdk::FetchOutcome::Ok}};
  for (const auto& [word, outcome] : outcomes) {
    ASSERT_TRUE(steer("remoteconfig", "fetch", {word})) << error_;
    EXPECT_EQ(ledger.fetch_outcome, outcome) << word;
  }
}

TEST_F(SteeringTest, MalformedOrPointlessCommandsFailWithAReason) {
  sdk::install_sandboxes(*engine_);
  struct Case {
    const char* name;
    const char* event;
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {"ads", "fill", {"on"}, "unknown SDK 'ads'"},
      {"mediation", "fill", {}, "expected on or off"},
      {"mediation", "auto", {"maybe"}, "expected on or off"},
      {"mediation", "explode", {}, "unknown mediation event 'explode'"},
      {"mediation", "banner-loaded", {}, "no banner load pending"},
      {"mediation", "interstitial-ready", {"now"}, "takes no arguments"},
      {"mediation", "interstitial-failed", {}, "no interstitial load pending"},
      {"mediation", "interstitial-close", {}, "no interstitial showing"},
      {"mediation", "rewarded-ready", {}, "no rewarded load pending"},
      {"mediation", "rewarded-complete", {}, "no rewarded video showing"},
      {"mediation", "rewarded-close", {}, "no rewarded video showing"},
      {"remoteconfig", "set", {"KEY"}, "expected KEY VALUE"},
      {"remoteconfig", "fetch", {"maybe"}, "expected ok, fail or throttle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.event);
    EXPECT_FALSE(steer(c.name, c.event, c.args));
    EXPECT_NE(error_.find(c.reason), std::string::npos) << error_;
  }
}

TEST_F(SteeringTest, WithoutSandboxTheMediationEventsFail) {
  EXPECT_FALSE(steer("mediation", "interstitial-close"));
  EXPECT_NE(error_.find("no sandbox mediation SDK installed"), std::string::npos) << error_;
}

TEST_F(SteeringTest, AutoOffLoadsWaitForTheirSteeringCommand) {
  sdk::install_sandboxes(*engine_);
  engine_->load_scene_now(0);
  auto* services = engine_->service<sdk::Services>();
  ASSERT_TRUE(services && services->mediation && services->remote_config);
  ASSERT_TRUE(steer("mediation", "auto", {"off"}));
  services->mediation->load_interstitial();
  services->mediation->load_rewarded();
  run(5.0);
  EXPECT_FALSE(services->mediation->is_interstitial_ready());
  ASSERT_TRUE(steer("mediation", "interstitial-ready")) << error_;
  ASSERT_TRUE(steer("mediation", "rewarded-failed")) << error_;
  run(1.0 / 60.0);
  EXPECT_TRUE(services->mediation->is_interstitial_ready());
  EXPECT_FALSE(services->mediation->is_rewarded_available());
}

TEST_F(SteeringTest, SandboxesTickOnASurvivingObjectAndCountAcrossRelaunches) {
  sdk::install_sandboxes(*engine_);
  engine_->load_scene_now(0);
  auto* mediation = engine_->service<sdk::Services>()->mediation;
  mediation->init("k", {"banner"});
  mediation->load_banner(sdk::BannerSize::Smart, sdk::BannerPosition::Top);
  run(0.1);
  engine_->load_scene(1);  // the ticker must survive this
  run(0.5);
  EXPECT_TRUE(sdk::sandbox_mediation()->banner_loaded());
  EXPECT_EQ(engine_->active_scene_index(), 1);

  // Relaunch: new engine, new sandboxes, same ledger.
  engine_.reset();
  sdk::reset_process_state();
  EXPECT_EQ(sdk::sandbox_mediation(), nullptr);
  engine_ = std::make_unique<engine::Engine>();
  engine_->set_prefs(&store_);
  engine_->register_scene(0, [](engine::Scene& s) { s.engine().create_object("Menu"); });
  sdk::install_sandboxes(*engine_);
  engine_->load_scene_now(0);
  EXPECT_FALSE(sdk::sandbox_mediation()->banner_loaded());
  engine_->service<sdk::Services>()->mediation->init("k", {"banner"});
  EXPECT_EQ(sdk::call_count(*engine_, "init"), 2);
  EXPECT_EQ(sdk::call_count(*engine_, "load_banner"), 1);
  EXPECT_EQ(sdk::call_count(*engine_, "show_banner"), -1);
}

TEST_F(SteeringTest, RemoteConfigFetchFollowsTheSteeredServer) {
  sdk::install_sandboxes(*engine_);
  engine_->load_scene_now(0);
  sdk::RemoteConfig* rc = engine_->service<sdk::Services>()->remote_config;
  rc->set_defaults({{"TLX572_play_interstitial", false}});
  ASSERT_TRUE(steer("remoteconfig", "set", {"TLX572_play_interstitial", "true"}));
  rc->fetch_and_activate();
  run(1.0);
  EXPECT_TRUE(rc->get_bool("TLX572_play_interstitial"));
}

}  // namespace
