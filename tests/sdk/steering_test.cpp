/*
 * Drives the SDK sandboxes through text steering commands and checks what the game and the ledger
 * then see. A command goes through steer() to the installed Sandboxes, which record switches and
 * server values in the SandboxLedger or act on a pending load or showing ad. The game side is
 * reached through sdk::services(), and run() steps frames so that sandbox work can finish. Store
 * and ledger belong to the fixture, so they outlast an engine that a test destroys and rebuilds.
 */
#include "sdk/steering.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "sdk/sandbox_ledger.h"
#include "sdk/sandbox_mediation.h"
#include "sdk/sandboxes.h"
#include "sdk/services.h"

namespace {

class SteeringTest : public ::testing::Test {
 protected:
  // Process-wide state is reset before the engine exists, so nothing left by an earlier test in
  // the same process leaks in. The engine gets a raw pointer to store_, which is declared before
  // engine_ and therefore outlives it.
  void SetUp() override {
    engine::reset_process_state();
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&store_);
    engine_->register_scene(0, [](engine::Scene& s) { s.engine().create_object("Menu"); });
    engine_->register_scene(1, [](engine::Scene& s) { s.engine().create_object("Level"); });
  }
  void TearDown() override {
    // The engine goes first, while the sandboxes serving it still exist. Default member
    // destruction would run the other way round, because sandboxes_ is declared last.
    engine_.reset();
    sandboxes_.reset();
    engine::reset_process_state();
  }
  // Kept out of SetUp so that a test can also run an engine with no sandboxes at all.
  void install() { sandboxes_ = std::make_unique<sdk::Sandboxes>(*engine_, ledger_); }
  bool steer(std::string_view name, std::string_view event, std::vector<std::string> args = {}) {
    return sdk::steer(*sandboxes_, name, event, args, error_);
  }
  // Converts seconds to whole 60 Hz frames, rounding to nearest: 1.0 / 60.0 gives one frame and
  // 0.1 gives six. Without the added 0.5, a product just under a whole number would lose a frame.
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i)
      engine_->step_frame(1.f / 60.f);
  }

  engine::MemorySaveStore store_;
  sdk::SandboxLedger ledger_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;
  std::string error_;
};

// No scene is loaded and no frame runs here, so the commands must change the ledger at once.
TEST_F(SteeringTest, SwitchesAndServerValuesReachTheLedger) {
  install();
  auto& ledger = ledger_;
  ASSERT_TRUE(steer("mediation", "fill", {"off"})) << error_;
  ASSERT_TRUE(steer("mediation", "auto", {"off"})) << error_;
  EXPECT_FALSE(ledger.fill);
  EXPECT_FALSE(ledger.auto_complete);
  ASSERT_TRUE(steer("mediation", "fill", {"on"})) << error_;
  EXPECT_TRUE(ledger.fill);
  ASSERT_TRUE(steer("remoteconfig", "set", {"TLX572_play_interstitial", "true"})) << error_;
  EXPECT_EQ(ledger.remote_config.server_values.at("TLX572_play_interstitial"), "true");
  ASSERT_TRUE(steer("remoteconfig", "unset", {"TLX572_play_interstitial"})) << error_;
  EXPECT_TRUE(ledger.remote_config.server_values.empty());
  struct Outcome {
    std::vector<std::string> args;
    sdk::TaskOutcome outcome;
    sdk::FetchStatus status;
  };
  // One word can set both outcome and status, as "throttle" gives Faulted with Throttled. A second
  // word names the status itself, as in "cancelled pending". "ok" comes last, so it must also
  // clear what the failures left behind.
  const Outcome outcomes[] = {
      {{"fail"}, sdk::TaskOutcome::Faulted, sdk::FetchStatus::Error},
      {{"throttle"}, sdk::TaskOutcome::Faulted, sdk::FetchStatus::Throttled},
      {{"cancelled", "pending"}, sdk::TaskOutcome::Canceled, sdk::FetchStatus::Pending},
      {{"ok"}, sdk::TaskOutcome::Completed, sdk::FetchStatus::Success}};
  for (const Outcome& o : outcomes) {
    ASSERT_TRUE(steer("remoteconfig", "fetch", o.args)) << error_;
    EXPECT_EQ(ledger.remote_config.fetch_outcome, o.outcome) << o.args[0];
    EXPECT_EQ(ledger.remote_config.fetch_status, o.status) << o.args[0];
  }
  // The other sandboxes' switches land in the same ledger, so they outlive a relaunch.
  ASSERT_TRUE(steer("appopen", "auto", {"off"})) << error_;
  EXPECT_FALSE(ledger.app_ads.auto_complete);
  ASSERT_TRUE(steer("consent", "form-required", {"on"})) << error_;
  EXPECT_TRUE(ledger.consent.form_required);
}

// Nothing has been loaded or shown, so the commands that complete a load or close an ad have no
// target and must be refused. The reason is matched as a substring, which leaves the rest of the
// message free to change.
TEST_F(SteeringTest, MalformedOrPointlessCommandsFailWithAReason) {
  install();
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
      {"mediation", "reward-amount", {"-3"}, "expected a whole number"},
      {"mediation", "reward-amount", {"12x"}, "expected a whole number"},
      {"remoteconfig", "set", {"KEY"}, "expected KEY VALUE"},
      {"remoteconfig", "fetch", {"maybe"}, "expected completed|faulted|cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.event);
    EXPECT_FALSE(steer(c.name, c.event, c.args));
    EXPECT_NE(error_.find(c.reason), std::string::npos) << error_;
  }
}

// Without install() the lookup yields the shared null services. Loads never become ready, even
// after 180 frames, and a default of true still reads back as false.
TEST_F(SteeringTest, WithoutSandboxesTheGameSeesServicesWithNothingAvailable) {
  engine_->load_scene_now(0);
  sdk::Services& s = sdk::services(*engine_);
  EXPECT_EQ(&s, &sdk::null_services());
  s.mediation.init("k", {"banner", "interstitial", "rewardedvideo"});
  s.mediation.load_interstitial();
  s.mediation.load_rewarded();
  s.remote_config.set_defaults({{"TLX572_play_interstitial", true}});
  run(3.0);
  EXPECT_FALSE(s.mediation.is_interstitial_ready());
  EXPECT_FALSE(s.mediation.is_rewarded_available());
  EXPECT_FALSE(s.remote_config.get_bool("TLX572_play_interstitial"));
  std::vector<engine::GameObject*> roots;
  engine_->roots(roots);
  for (engine::GameObject* r : roots) EXPECT_NE(r->name(), "SdkSandbox");
}

TEST_F(SteeringTest, AutoOffLoadsWaitForTheirSteeringCommand) {
  install();
  engine_->load_scene_now(0);
  sdk::Services* services = &sdk::services(*engine_);
  ASSERT_EQ(services, &sandboxes_->services());
  ASSERT_TRUE(steer("mediation", "auto", {"off"}));
  services->mediation.load_interstitial();
  services->mediation.load_rewarded();
  // Five seconds pass with automatic completion off, so a load that finished by itself would show
  // here.
  run(5.0);
  EXPECT_FALSE(services->mediation.is_interstitial_ready());
  ASSERT_TRUE(steer("mediation", "interstitial-ready")) << error_;
  ASSERT_TRUE(steer("mediation", "rewarded-failed")) << error_;
  // One frame is enough for the steered results to reach the game.
  run(1.0 / 60.0);
  EXPECT_TRUE(services->mediation.is_interstitial_ready());
  EXPECT_FALSE(services->mediation.is_rewarded_available());
}

TEST_F(SteeringTest, SandboxesTickOnASurvivingObjectAndCountAcrossRelaunches) {
  install();
  engine_->load_scene_now(0);
  sdk::MediationSdk* mediation = &sdk::services(*engine_).mediation;
  mediation->init("k", {"banner"});
  mediation->load_banner(sdk::BannerSize::Smart, sdk::BannerPosition::Top);
  run(0.1);
  engine_->load_scene(1);  // the ticker must survive this
  run(0.5);
  EXPECT_TRUE(sandboxes_->mediation().banner_loaded());
  EXPECT_EQ(engine_->active_scene_index(), 1);

  // Relaunch: new engine, new sandboxes, same ledger.
  engine_.reset();
  // Same order as TearDown: engine, sandboxes, then process state. store_ and ledger_ stay, as
  // they would on a device.
  sandboxes_.reset();
  engine::reset_process_state();
  engine_ = std::make_unique<engine::Engine>();
  engine_->set_prefs(&store_);
  engine_->register_scene(0, [](engine::Scene& s) { s.engine().create_object("Menu"); });
  install();
  engine_->load_scene_now(0);
  EXPECT_FALSE(sandboxes_->mediation().banner_loaded());
  // The services are looked up afresh, because the earlier mediation pointer belonged to the
  // sandboxes destroyed above.
  sdk::services(*engine_).mediation.init("k", {"banner"});
  // init ran once per launch, giving 2, while load_banner ran only before the relaunch. A call
  // that was never made reads as -1, not 0.
  EXPECT_EQ(sdk::call_count(ledger_, "init"), 2);
  EXPECT_EQ(sdk::call_count(ledger_, "load_banner"), 1);
  EXPECT_EQ(sdk::call_count(ledger_, "show_banner"), -1);
}

TEST_F(SteeringTest, RewardAmountIsCarriedByLaterPlacements) {
  install();
  engine_->load_scene_now(0);
  sdk::MediationSdk& m = sdk::services(*engine_).mediation;
  auto events = std::make_shared<sdk::MediationEvents>();
  std::vector<int> amounts;
  events->rewarded_rewarded = [&](std::optional<sdk::Placement> p) {
    // A missing placement is recorded as -1, which no expected amount equals.
    amounts.push_back(p ? p->reward_amount : -1);
  };
  m.add_listener(events);
  // The empty entry sends no command and so shows the starting amount of 1. The last entry checks
  // that 0 is accepted as a real amount.
  for (const char* amount : {"", "30", "0"}) {
    if (*amount) {
      ASSERT_TRUE(steer("mediation", "reward-amount", {amount})) << error_;
    }
    m.load_rewarded();
    run(2.0);
    m.show_rewarded("MENU");
    run(0.1);
    ASSERT_TRUE(steer("mediation", "rewarded-complete")) << error_;
    run(0.1);
  }
  EXPECT_EQ(amounts, (std::vector<int>{1, 30, 0}));
}

TEST_F(SteeringTest, RemoteConfigFetchFollowsTheSteeredServer) {
  install();
  engine_->load_scene_now(0);
  sdk::RemoteConfig* rc = &sdk::services(*engine_).remote_config;
  // The default is false, so the true read at the end can only have come from the steered server
  // value.
  rc->set_defaults({{"TLX572_play_interstitial", false}});
  ASSERT_TRUE(steer("remoteconfig", "set", {"TLX572_play_interstitial", "true"}));
  rc->fetch_and_activate();
  run(1.0);
  EXPECT_TRUE(rc->get_bool("TLX572_play_interstitial"));
}

}  // namespace
