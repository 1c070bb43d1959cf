// The remote-config sandbox steered through its own RemoteConfigSteering.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "sdk/remote_config.h"
#include "tests/sdk/sandbox_fixture.h"

namespace {

using sdk::DependencyStatus;
using sdk::FetchFailureReason;
using sdk::LastFetchStatus;
using sdk::SandboxRemoteConfig;
using sdk::TaskOutcome;

// Steering commands go through the sandbox but land in steering_, which the fixture owns. It is
// declared before rc_, so it is destroyed after it, and a test can replace rc_ to act out a
// relaunch while the steered state and call counts stay.
class RemoteConfigSteeringTest : public sdk_test::SandboxClockFixture {
 protected:
  void SetUp() override {
    SandboxClockFixture::SetUp();
    rc_ = std::make_unique<SandboxRemoteConfig>(host(), steering_);
    // The 60 set here is what reads return until an activation succeeds. It belongs to the
    // instance, so a test that replaces rc_ must set it again if it relies on it.
    rc_->set_defaults({{"TLX572_interstitial_countdown", 60.0}});
  }
  void run(double s) { SandboxClockFixture::run(*rc_, s); }
  // A refused command returns false and leaves its reason in error_, which the assertions print.
  bool steer(std::string_view event, std::vector<std::string> args) {
    return rc_->steer(event, args, error_);
  }

  sdk::RemoteConfigSteering steering_;
  std::unique_ptr<SandboxRemoteConfig> rc_;
  std::string error_;
};

TEST_F(RemoteConfigSteeringTest, DependencyCheckAnswersWhatSteeringSays) {
  struct Case {
    std::vector<std::string> args;
    DependencyStatus status;
  };
  // A bare "fail" means UnavailableMissing; a second word picks another unavailable status.
  const Case cases[] = {{{"fail"}, DependencyStatus::UnavailableMissing},
                        {{"fail", "UnavailableUpdating"}, DependencyStatus::UnavailableUpdating},
                        {{"ok"}, DependencyStatus::Available}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    ASSERT_TRUE(steer("dependency", c.args)) << error_;
    std::optional<DependencyStatus> status;
    rc_->check_dependencies([&](DependencyStatus s) { status = s; });
    EXPECT_FALSE(status) << "answered inside the call";
    // The answer is delivered by the clock, not by the call, so one frame of 1/60 s has to pass
    // before status is set.
    run(1.0 / 60.0);
    EXPECT_EQ(status, c.status);
  }
  EXPECT_EQ(rc_->calls("dependency"), 3);
}

// The outcome word decides what the callback hears, the status word what info() reports and
// whether values arrive. They are independent: "cancelled success" tells the caller Canceled yet
// still brings values, while "completed invalid" reports Completed and brings none.
TEST_F(RemoteConfigSteeringTest, FetchEndsWithTheSteeredOutcomeAndLastFetchStatus) {
  struct Case {
    const char* outcome_word;
    const char* status_word;
    TaskOutcome outcome;
    LastFetchStatus status;
    std::optional<FetchFailureReason> reason;
  };
  const Case cases[] = {
      {"completed", "success", TaskOutcome::Completed, LastFetchStatus::Success, std::nullopt},
      {"faulted", "throttled", TaskOutcome::Faulted, LastFetchStatus::Failure,
       FetchFailureReason::Throttled},
      {"faulted", "error", TaskOutcome::Faulted, LastFetchStatus::Failure,
       FetchFailureReason::Error},
      {"completed", "invalid", TaskOutcome::Completed, LastFetchStatus::Failure,
       FetchFailureReason::Invalid},
      {"cancelled", "pending", TaskOutcome::Canceled, LastFetchStatus::Pending, std::nullopt},
      {"cancelled", "success", TaskOutcome::Canceled, LastFetchStatus::Success, std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outcome_word) + " " + c.status_word);
    // A new instance per row drops the fetched values, fetch info and defaults of the row before,
    // while steering_ carries on. No defaults are set here, so a read with nothing activated gives
    // 0.
    rc_ = std::make_unique<SandboxRemoteConfig>(host(), steering_);
    // Each row serves its own number, 1 to 6, so a value left over from an earlier row cannot pass
    // for this one.
    const std::string value = std::to_string(++n);
    ASSERT_TRUE(steer("set", {"TLX572_interstitial_countdown", value})) << error_;
    ASSERT_TRUE(steer("fetch", {c.outcome_word, c.status_word})) << error_;

    std::optional<TaskOutcome> outcome;
    rc_->fetch(std::chrono::seconds(0), [&](TaskOutcome o) { outcome = o; });
    run(SandboxRemoteConfig::kFetchSeconds);
    EXPECT_EQ(outcome, c.outcome);
    const sdk::FetchInfo info = rc_->info();
    EXPECT_EQ(info.status, c.status);
    if (c.reason) {
      EXPECT_EQ(info.failure_reason, *c.reason);
    }
    // The throttle period is counted from the clock time at which the fetch ended, which is where
    // wall_ stands after the run.
    if (c.reason == FetchFailureReason::Throttled) {
      EXPECT_EQ(info.throttled_end_time, wall_ + SandboxRemoteConfig::kThrottleFor);
    }
    // Taken from the status, not the outcome. In the last row the task is Canceled, yet fetch_time
    // is set, activate reports true and the countdown reads 6; the other rows without success keep
    // the zero time point.
    const bool reached_server = c.status == LastFetchStatus::Success;
    EXPECT_EQ(info.fetch_time, reached_server ? wall_ : std::chrono::system_clock::time_point{});

    // Only a fetch that reached the server has anything to activate.
    std::optional<bool> activated;
    rc_->activate([&](bool changed) { activated = changed; });
    run(1.0 / 60.0);
    // An unset optional is not equal to false, so this also fails if the callback never ran.
    EXPECT_EQ(activated, reached_server);
    EXPECT_EQ(rc_->get_long("TLX572_interstitial_countdown"), reached_server ? n : 0)
        << "defaults died with the old instance";
  }
}

// The server answers with success in every row, so the values do arrive; the task outcome alone
// decides whether the combined call goes on to activate them.
TEST_F(RemoteConfigSteeringTest, FetchAndActivateActivatesOnlyAfterACompletedFetch) {
  steering_.server_values["TLX572_interstitial_countdown"] = "15";
  struct Case {
    const char* outcome_word;
    TaskOutcome outcome;
    bool activated;
    long value;
  };
  const Case cases[] = {{"faulted", TaskOutcome::Faulted, false, 60},
                        {"cancelled", TaskOutcome::Canceled, false, 60},
                        {"completed", TaskOutcome::Completed, true, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome_word);
    ASSERT_TRUE(steer("fetch", {c.outcome_word, "success"})) << error_;
    std::optional<std::pair<TaskOutcome, bool>> done;
    rc_->fetch_and_activate([&](TaskOutcome o, bool a) { done.emplace(o, a); });
    // One second leaves time for the fetch and for the activation that follows it.
    run(1.0);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->first, c.outcome);
    EXPECT_EQ(done->second, c.activated);
    if (!c.activated) {
      // The values came but the caller was told the task failed: a plain activate takes them.
      std::optional<bool> later;
      rc_->activate([&](bool a) { later = a; });
      run(1.0 / 60.0);
      EXPECT_EQ(later, true);
      // The plain activate above has already taken the fetched 15, so the next row needs an
      // instance with nothing activated and the default of 60 back in place.
      rc_ = std::make_unique<SandboxRemoteConfig>(host(), steering_);
      rc_->set_defaults({{"TLX572_interstitial_countdown", 60.0}});
      continue;
    }
    EXPECT_EQ(rc_->get_long("TLX572_interstitial_countdown"), c.value);
  }
}

TEST_F(RemoteConfigSteeringTest, CrashReporterOptionIsRecordedAndLogged) {
  EXPECT_FALSE(rc_->reports_uncaught_exceptions_as_fatal());
  rc_->set_report_uncaught_exceptions_as_fatal(true);
  EXPECT_TRUE(rc_->reports_uncaught_exceptions_as_fatal());
  // Stops the test here when nothing was logged, because back() on an empty container is
  // undefined.
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), "SandboxRemoteConfig --> crash reporter: uncaught exceptions fatal on");
}

// calls() keeps counting when the instance is replaced, because its counts live with the steering;
// fetch_count() belongs to one instance. The combined call adds one to "fetch" and one to
// "activate".
TEST_F(RemoteConfigSteeringTest, CallsAreCountedAcrossARelaunch) {
  rc_->check_dependencies({});
  rc_->fetch(std::chrono::seconds(0));
  run(1.0);
  rc_->fetch(std::chrono::seconds(3600));  // answered from the cache: received all the same
  rc_->activate();
  rc_ = std::make_unique<SandboxRemoteConfig>(host(), steering_);
  rc_->set_defaults({});
  rc_->fetch_and_activate();  // asks for both
  run(1.0);

  // SetUp and the empty set_defaults make two "defaults". Two direct fetches and the combined one
  // make three, one direct activate and the combined one make two. The combined call has no
  // counter of its own, and an unknown name gives -1.
  const std::pair<const char*, long> expected[] = {{"dependency", 1},
                                                   {"defaults", 2},
                                                   {"fetch", 3},
                                                   {"activate", 2},
                                                   {"fetch_and_activate", -1}};
  for (const auto& [call, n] : expected) EXPECT_EQ(rc_->calls(call), n) << call;
  EXPECT_EQ(rc_->fetch_count(), 1) << "this instance sent one fetch to the server";
}

TEST_F(RemoteConfigSteeringTest, SteeringCommandsSetTheServerAndRejectNonsense) {
  ASSERT_TRUE(steer("set", {"TLX572_play_interstitial", "true"})) << error_;
  ASSERT_TRUE(steer("set", {"gone", "1"})) << error_;
  ASSERT_TRUE(steer("unset", {"gone"})) << error_;
  // The extra parentheses keep the commas inside the map's type and braces from splitting the
  // macro's arguments.
  EXPECT_EQ(
      steering_.server_values,
      (std::map<std::string, std::string, std::less<>>{{"TLX572_play_interstitial", "true"}}));

  // The one-word forms from before still work.
  const std::tuple<const char*, TaskOutcome, sdk::FetchStatus> words[] = {
      {"fail", TaskOutcome::Faulted, sdk::FetchStatus::Error},
      {"throttle", TaskOutcome::Faulted, sdk::FetchStatus::Throttled},
      {"ok", TaskOutcome::Completed, sdk::FetchStatus::Success}};
  // The order matters: "ok" comes last and leaves Completed and Success in steering_, which the
  // checks at the end compare against.
  for (const auto& [word, outcome, status] : words) {
    ASSERT_TRUE(steer("fetch", {word})) << error_;
    EXPECT_EQ(steering_.fetch_outcome, outcome) << word;
    EXPECT_EQ(steering_.fetch_status, status) << word;
  }

  struct Case {
    const char* event;
    std::vector<std::string> args;
    const char* reason_start;
  };
  const Case cases[] = {
      {"set", {"key"}, "expected KEY VALUE"},
      {"unset", {}, "expected KEY"},
      {"dependency", {"maybe"}, "expected ok, or fail"},
      {"dependency", {"fail", "Available"}, "expected ok, or fail"},
      {"fetch", {"completed"}, "expected completed|faulted|cancelled"},
      {"fetch", {"completed", "late"}, "expected completed|faulted|cancelled"},
      {"fetch", {"exploded", "success"}, "expected completed|faulted|cancelled"},
      {"explode", {}, "unknown remoteconfig event 'explode'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    EXPECT_FALSE(steer(c.event, c.args));
    // rfind with position 0 can match at the start alone, so this is a prefix test and the rest of
    // the message may vary.
    EXPECT_EQ(error_.rfind(c.reason_start, 0), 0u) << error_;
  }
  // A refused command changes nothing, even when its first word is valid: "fail Available" must
  // not leave the dependency check failing.
  EXPECT_EQ(steering_.dependency, DependencyStatus::Available);
  EXPECT_EQ(steering_.fetch_outcome, TaskOutcome::Completed);
  EXPECT_EQ(steering_.fetch_status, sdk::FetchStatus::Success);
}

}  // namespace
