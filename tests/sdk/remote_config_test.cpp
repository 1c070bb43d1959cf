/*
 * Checks how config text converts to typed values and how fetched values come into force. A fetch
 * stores server values without showing them, and a later activate makes them visible, so reads
 * give the defaults until both have happened. Results arrive through callbacks when the clock is
 * run, not inside the call, so each test makes a call, advances time and then looks. The server's
 * values and the way a fetch ends are set directly in the ledger that the sandbox was built on.
 */
#include "sdk/remote_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "tests/sdk/sandbox_fixture.h"

namespace {

using sdk::FetchStatus;
using sdk::LastFetchStatus;
using sdk::SandboxLedger;
using sdk::SandboxRemoteConfig;
using sdk::TaskOutcome;

// The boolean words ignore case and surrounding spaces, and 1 is the number that counts as true:
// 60 gives false. Conversion to long drops the fraction toward zero, so -2.9 gives -2, and 1e30,
// too large for a long, gives 0. Text that is not wholly a number, such as 12abc, gives 0.
TEST(RemoteConfigConversion, FollowsTheServiceRules) {
  struct Case {
    const char* text;
    bool as_bool;
    long as_long;
    double as_double;
  };
  const Case cases[] = {
      {"true", true, 0, 0.0},   {"TRUE", true, 0, 0.0},    {"1", true, 1, 1.0},
      {"yes", true, 0, 0.0},    {" on ", true, 0, 0.0},    {"false", false, 0, 0.0},
      {"0", false, 0, 0.0},     {"", false, 0, 0.0},       {"banana", false, 0, 0.0},
      {"60", false, 60, 60.0},  {"60.0", false, 60, 60.0}, {"-2.9", false, -2, -2.9},
      {"1e30", false, 0, 1e30}, {"12abc", false, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sdk::config_to_bool(c.text), c.as_bool);
    EXPECT_EQ(sdk::config_to_long(c.text), c.as_long);
    EXPECT_DOUBLE_EQ(sdk::config_to_double(c.text), c.as_double);
  }
  // Whole doubles are written without a decimal point.
  EXPECT_EQ(sdk::config_to_text(sdk::ConfigValue(60.0)), "60");
  EXPECT_EQ(sdk::config_to_text(sdk::ConfigValue(false)), "false");
  EXPECT_EQ(sdk::config_to_text(sdk::ConfigValue(2.5)), "2.5");
}

class SandboxRemoteConfigTest : public sdk_test::SandboxClockFixture {
 protected:
  void SetUp() override {
    SandboxClockFixture::SetUp();
    rc_ = std::make_unique<SandboxRemoteConfig>(host(), ledger_.remote_config);
    rc_->set_defaults(
        {{"TLX572_play_interstitial", false}, {"TLX572_interstitial_countdown", 60.0}});
  }
  void run(double s) { SandboxClockFixture::run(*rc_, s); }

  std::unique_ptr<SandboxRemoteConfig> rc_;
};

// Walks one value through its stages: default, fetched but not visible, then activated. A key with
// neither a default nor a server value reads as empty text.
TEST_F(SandboxRemoteConfigTest, DefaultsAnswerUntilAFetchIsActivated) {
  ledger_.remote_config.server_values["TLX572_play_interstitial"] = "true";
  ledger_.remote_config.server_values["TLX572_interstitial_countdown"] = "15";
  EXPECT_FALSE(rc_->get_bool("TLX572_play_interstitial"));
  EXPECT_EQ(rc_->get_long("TLX572_interstitial_countdown"), 60);
  EXPECT_EQ(rc_->get_string("missing"), "");

  std::optional<TaskOutcome> fetched;
  rc_->fetch(std::chrono::seconds(0), [&](TaskOutcome o) { fetched = o; });
  // The status turns to Pending inside the call, before any time passes.
  EXPECT_EQ(rc_->info().status, LastFetchStatus::Pending);
  run(SandboxRemoteConfig::kFetchSeconds);
  ASSERT_EQ(fetched, TaskOutcome::Completed);
  EXPECT_EQ(rc_->info().status, LastFetchStatus::Success);
  EXPECT_EQ(rc_->info().fetch_time, wall_);
  EXPECT_FALSE(rc_->get_bool("TLX572_play_interstitial")) << "fetched is not yet activated";

  std::optional<bool> activated;
  rc_->activate([&](bool changed) { activated = changed; });
  EXPECT_FALSE(activated) << "continuation ran inside the call";
  run(1.0 / 60.0);
  EXPECT_EQ(activated, true);
  EXPECT_TRUE(rc_->get_bool("TLX572_play_interstitial"));
  EXPECT_EQ(rc_->get_long("TLX572_interstitial_countdown"), 15);

  // The first activate used up the fetched values, so a repeat reports false.
  rc_->activate([&](bool changed) { activated = changed; });
  run(1.0 / 60.0);
  EXPECT_EQ(activated, false) << "nothing new to activate";
}

TEST_F(SandboxRemoteConfigTest, FailedOrThrottledFetchKeepsTheValuesInForce) {
  struct Case {
    FetchStatus status;
    sdk::FetchFailureReason reason;
  };
  const Case cases[] = {{FetchStatus::Error, sdk::FetchFailureReason::Error},
                        {FetchStatus::Throttled, sdk::FetchFailureReason::Throttled}};
  // Both rows use one instance, so nothing from the first failure may become visible in the
  // second.
  for (const Case& c : cases) {
    ledger_.remote_config.server_values["TLX572_play_interstitial"] = "true";
    ledger_.remote_config.fetch_outcome = TaskOutcome::Faulted;
    ledger_.remote_config.fetch_status = c.status;
    std::optional<TaskOutcome> outcome;
    std::optional<bool> activated;
    rc_->fetch_and_activate([&](TaskOutcome o, bool a) {
      outcome = o;
      activated = a;
    });
    run(1.0);
    EXPECT_EQ(outcome, TaskOutcome::Faulted);
    EXPECT_EQ(activated, false);
    EXPECT_EQ(rc_->info().status, LastFetchStatus::Failure);
    EXPECT_EQ(rc_->info().failure_reason, c.reason);
    EXPECT_FALSE(rc_->get_bool("TLX572_play_interstitial"));
  }
  // The throttled row runs last, so info() still describes it. Both failed fetches count as sent
  // to the server.
  EXPECT_EQ(rc_->info().throttled_end_time, wall_ + SandboxRemoteConfig::kThrottleFor);
  EXPECT_EQ(rc_->fetch_count(), 2);
}

TEST_F(SandboxRemoteConfigTest, FetchAndActivateMakesServerValuesVisible) {
  // The served 0 must win over the default of 60.
  ledger_.remote_config.server_values["TLX572_interstitial_countdown"] = "0";
  std::optional<bool> activated;
  rc_->fetch_and_activate([&](TaskOutcome, bool a) { activated = a; });
  run(1.0);
  EXPECT_EQ(activated, true);
  EXPECT_EQ(rc_->get_long("TLX572_interstitial_countdown"), 0);
}

TEST_F(SandboxRemoteConfigTest, FreshCacheAnswersWithoutAskingTheServer) {
  rc_->fetch(std::chrono::seconds(0));
  run(1.0);
  // The server is set to fail after the first fetch. The stored result is under a second old and
  // 3600 s are allowed, so the second fetch completes from it; had it gone to the server, the
  // outcome would be Faulted and the count 2.
  ledger_.remote_config.fetch_outcome = TaskOutcome::Faulted;
  ledger_.remote_config.fetch_status = FetchStatus::Error;
  std::optional<TaskOutcome> outcome;
  rc_->fetch(std::chrono::seconds(3600), [&](TaskOutcome o) { outcome = o; });
  run(1.0 / 60.0);
  EXPECT_EQ(outcome, TaskOutcome::Completed);
  EXPECT_EQ(rc_->fetch_count(), 1);
  EXPECT_EQ(rc_->info().status, LastFetchStatus::Success);
}

TEST_F(SandboxRemoteConfigTest, DependencyCheckAnswersAvailableLater) {
  std::optional<sdk::DependencyStatus> status;
  rc_->check_dependencies([&](sdk::DependencyStatus s) { status = s; });
  // Still unset here because the answer waits for the next frame.
  EXPECT_FALSE(status);
  run(1.0 / 60.0);
  EXPECT_EQ(status, sdk::DependencyStatus::Available);
  EXPECT_EQ(sdk::dependency_status_name(*status), "Available");
}

}  // namespace
