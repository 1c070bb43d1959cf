// The remote-config start-up flow and the timed interstitial on the remote interval.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/ads/RemoteConfig_FB_Script.h"
#include "game/ads/remotevaluehandlerbytimer.h"
#include "sdk/remote_config.h"
#include "tests/game/ads_fixture.h"

namespace {

using engine::GameObject;
using engine::Handle;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Besides naming the remote value, this key is what the tests search for in the log: one more
// matching line means one more expired countdown.
constexpr const char* kCountdown = "TLX572_interstitial_countdown";
// Tolerances are written in multiples of this step, since an expiry can land a frame early or late
// when the float remainder is summed up.
constexpr float kFrame = 1.f / 60.f;

/// Records the calls and keeps the continuations, which the test answers as it likes.
class FakeRemoteConfig final : public sdk::RemoteConfig {
 public:
  std::vector<std::string> calls;
  // These win over the defaults in raw_value(). The transparent comparator lets find() take a
  // string_view without building a string.
  std::map<std::string, std::string, std::less<>> values;    ///< as after an activation
  std::map<std::string, std::string, std::less<>> defaults;  ///< as registered
  // One slot: a second check replaces the continuation of the first, so a test can answer just the
  // latest component that asked.
  std::function<void(sdk::DependencyStatus)> dependencies_done;
  std::function<void(sdk::TaskOutcome)> fetch_done;
  sdk::FetchInfo fetch_info;

  void check_dependencies(std::function<void(sdk::DependencyStatus)> done) override {
    calls.emplace_back("check_dependencies");
    dependencies_done = std::move(done);
  }
  void set_report_uncaught_exceptions_as_fatal(bool on) override {
    calls.push_back(std::string("fatal ") + (on ? "on" : "off"));
  }
  // The completion callback is dropped, so the flow has to go on to its fetch without waiting for
  // it. The pairs are written in the order given, which makes the recorded text sensitive to
  // order.
  void set_defaults(const std::vector<std::pair<std::string, sdk::ConfigValue>>& d,
                    std::function<void()>) override {
    std::string text = "set_defaults";
    for (const auto& [key, value] : d) {
      defaults[key] = sdk::config_to_text(value);
      text += " " + key + "=" + defaults[key];
    }
    calls.push_back(text);
  }
  void fetch(std::chrono::seconds expiry, std::function<void(sdk::TaskOutcome)> done) override {
    calls.push_back("fetch " + std::to_string(expiry.count()));
    fetch_done = std::move(done);
  }
  // The continuation is dropped and `values` stays as it was; a test that wants a fetched value
  // writes it there itself.
  void activate(std::function<void(bool)>) override { calls.emplace_back("activate"); }
  void fetch_and_activate(std::function<void(sdk::TaskOutcome, bool)>) override {
    calls.emplace_back("fetch_and_activate");
  }
  sdk::FetchInfo info() const override { return fetch_info; }
  // The lookup goes from the activated values to the registered defaults, then to nullopt. With a
  // default of 60 and a value of "10", the result is "10".
  std::optional<std::string> raw_value(std::string_view key) const override {
    if (auto it = values.find(key); it != values.end()) return it->second;
    if (auto it = defaults.find(key); it != defaults.end()) return it->second;
    return std::nullopt;
  }
  // The exchange leaves the list empty, so each later check sees just the calls made since the
  // previous take().
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  std::size_t count_calls(const std::string& call) const {
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
  }
};

class RemoteTest : public ads_test::AdsFixture {
 protected:
  // The base set-up comes first because the next line dereferences engine_. The services with rc_
  // must be in place before a test loads scene 3, whose component asks for the dependency check as
  // it starts.
  void SetUp() override {
    AdsFixture::SetUp();
    sdk::provide(*engine_, &services_rc_);
    // 3: the first scene, with the facades and the start-up component; 4: a scene with a timer.
    engine_->register_scene(3, [](engine::Scene& s) {
      add_ads(s, "sandbox-key");
      s.engine().create_object("RemoteConfig").add_component<RemoteConfig_FB_Script>();
    });
    engine_->register_scene(4, [this](engine::Scene& s) { build_timer_scene(s); });
  }

  // The overlay and the panels start inactive, so nothing holds the countdown when the timer
  // starts. Each watched slot gets its own panel, and the handles are kept so that tests can
  // switch or destroy the objects later.
  void build_timer_scene(engine::Scene& s) {
    engine::Engine& e = s.engine();
    GameObject& overlay = e.create_object("AdLoading");
    overlay.set_active(false);
    overlay_ = overlay;
    auto& t = e.create_object("Timer").add_component<remotevaluehandlerbytimer>();
    t.AdLoading = overlay;
    for (std::size_t i = 0; i < remotevaluehandlerbytimer::kWatched; ++i) {
      GameObject& panel = e.create_object("Panel" + std::to_string(i));
      panel.set_active(false);
      t.objectsToCkeck[i] = panel;
      panels_[i] = panel;
    }
    timer_ = t;
  }

  /// The first scene starts and the service answers "available"; then the timer scene loads
  /// and its timer starts. `interval` stands for a fetched value (none: the default).
  void boot(std::optional<std::string> interval = std::nullopt) {
    start(3);
    // A failed ASSERT leaves this helper, not the calling test.
    ASSERT_TRUE(rc_.dependencies_done);
    rc_.dependencies_done(sdk::DependencyStatus::Available);
    // The value has to be there before scene 4 loads, because the timer reads its interval when it
    // starts.
    if (interval) rc_.values[kCountdown] = *interval;
    engine_->load_scene(4);
    frame();
    ASSERT_TRUE(timer_);
    // Ad calls from the start-up are discarded, so a test can expect an empty list until the timer
    // itself causes a call.
    fake_.take();
  }
  remotevaluehandlerbytimer& timer() { return *timer_; }
  bool overlay_shown() const { return overlay_->active_in_hierarchy(); }
  // Adding 0.5 rounds to the nearest frame: 1.1 s gives 66 frames even if the float product falls
  // just under 66, where plain truncation would lose one.
  void run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60.f + 0.5f); i < n; ++i) frame();
  }
  /// Runs frames until the interstitial is shown, for at most `limit` seconds.
  void run_until_shown(float limit) {
    // The count is tested before each frame, so a show that is already recorded ends the loop at
    // once. Reaching the limit is silent; the caller has to check what was recorded.
    for (int i = 0; i < static_cast<int>(limit * 60.f) && fake_.count("show_interstitial") == 0;
         ++i)
      frame();
  }
  /// Log lines after the last "Fetching data...".
  Lines lines_after_fetch_start() const {
    // Each marker line empties the result, so after several flows just the lines of the last one
    // remain. Without a marker the whole log comes back.
    Lines out;
    for (const auto& l : engine_->log().lines()) {
      if (l.text == "Fetching data...")
        out.clear();
      else
        out.push_back(l.text);
    }
    return out;
  }

  // Declared ahead of services_rc_, which is initialised from it; members are constructed in
  // declaration order.
  FakeRemoteConfig rc_;
  sdk::Services services_rc_{fake_, rc_};
  Handle<remotevaluehandlerbytimer> timer_;
  Handle<GameObject> overlay_;
  std::array<Handle<GameObject>, remotevaluehandlerbytimer::kWatched> panels_;
};

// --- start-up flow ---------------------------------------------------------------------------

TEST_F(RemoteTest, StartUpRegistersTheDefaultsAndFetchesWithoutCache) {
  start(3);
  auto* script = engine_->find_object_of_type<RemoteConfig_FB_Script>();
  ASSERT_NE(script, nullptr);
  // This is the value before the service has answered; the answer below replaces it.
  EXPECT_EQ(script->dependencyStatus, sdk::DependencyStatus::UnavailableOther);
  EXPECT_EQ(log_count("Starging"), 1u);
  EXPECT_EQ(rc_.take(), Lines{"check_dependencies"});

  // Clearing here keeps "Starging" out of the exact list of lines compared below.
  engine_->log().clear();
  rc_.dependencies_done(sdk::DependencyStatus::Available);
  EXPECT_EQ(script->dependencyStatus, sdk::DependencyStatus::Available);
  // The order matters as well as the content: crash option, then defaults, then the fetch. An
  // expiry of 0 seconds accepts no cached result.
  EXPECT_EQ(rc_.take(), (Lines{"fatal on",
                               "set_defaults TLX572_play_interstitial=false "
                               "TLX572_interstitial_countdown=60",
                               "fetch 0"}));
  Lines logged;
  for (const auto& l : engine_->log().lines()) logged.push_back(l.text);
  EXPECT_EQ(logged, (Lines{"RemoteConfig_FB_Script --> remote-config service is ready",
                           "RemoteConfig !", "RemoteConfig configured and ready22222222!",
                           "RemoteConfig configured and ready!", "Fetching data..."}));
  // The fetch has not been answered and `values` is empty, so both reads come from the registered
  // defaults.
  EXPECT_FALSE(rc_.get_bool("TLX572_play_interstitial"));
  EXPECT_EQ(rc_.get_long(kCountdown), 60);
}

TEST_F(RemoteTest, AFailedDependencyCheckStopsTheFlow) {
  start(3);
  auto* script = engine_->find_object_of_type<RemoteConfig_FB_Script>();
  ASSERT_NE(script, nullptr);
  // Drops the recorded check_dependencies call, so the emptiness check below covers just what the
  // failed answer sets off.
  rc_.take();
  rc_.dependencies_done(sdk::DependencyStatus::UnavailableMissing);
  EXPECT_EQ(script->dependencyStatus, sdk::DependencyStatus::UnavailableMissing);
  EXPECT_TRUE(rc_.calls.empty()) << "no defaults, no crash option, no fetch";
  const auto& last = engine_->log().lines().back();
  EXPECT_EQ(last.level, engine::LogLevel::Error);
  EXPECT_NE(last.text.find("UnavailableMissing"), std::string::npos) << last.text;
  EXPECT_FALSE(engine_->log().contains("RemoteConfig !"));
}

// Loading scene 3 twice makes two copies, as the first is kept across the load. Two checks and two
// "Starging" lines after three scene loads show that a surviving copy does not start its flow
// again.
TEST_F(RemoteTest, EveryCopySurvivesSceneLoadsAndRunsTheFlowOnce) {
  start(3);
  engine_->load_scene(3);  // the first scene again: a second copy
  frame();
  std::vector<RemoteConfig_FB_Script*> copies;
  engine_->find_objects_of_type(copies);
  EXPECT_EQ(copies.size(), 2u);
  engine_->load_scene(2);
  frame();
  frame();
  copies.clear();
  engine_->find_objects_of_type(copies);
  EXPECT_EQ(copies.size(), 2u) << "both survive";
  EXPECT_EQ(rc_.count_calls("check_dependencies"), 2u);
  EXPECT_EQ(log_count("Starging"), 2u);
}

// Runs 3 outcomes against 5 statuses, 15 cases. The outcome selects the first line, while the
// status from info() selects the rest and decides on activation: a faulted task with status
// Success still expects fetch_and_activate.
TEST_F(RemoteTest, EachFetchOutcomeAndStatusLogsItsLines) {
  using sdk::FetchFailureReason;
  using sdk::LastFetchStatus;
  using sdk::TaskOutcome;
  using std::chrono::sys_days;
  const auto fetched_at = sys_days{std::chrono::year{2024} / 5 / 1} + 12h + 34min + 56s;
  // The single-digit minute and second check the zero padding: 13:04:05, not 13:4:5.
  const auto throttled_until = sys_days{std::chrono::year{2024} / 5 / 1} + 13h + 4min + 5s;
  struct Status {
    LastFetchStatus status;
    FetchFailureReason reason;
    Lines lines;
    bool activates;
  };
  // A failure with reason Invalid adds no line of its own, and Success is the one status followed
  // by an activation.
  const Status statuses[] = {
      {LastFetchStatus::Success,
       FetchFailureReason::Invalid,
       {"Remote data loaded and ready (last fetch time 2024-05-01 12:34:56 UTC)."},
       true},
      {LastFetchStatus::Failure,
       FetchFailureReason::Throttled,
       {"Fetch throttled until 2024-05-01 13:04:05 UTC"},
       false},
      {LastFetchStatus::Failure,
       FetchFailureReason::Error,
       {"Fetch failed for unknown reason"},
       false},
      {LastFetchStatus::Failure, FetchFailureReason::Invalid, {}, false},
      {LastFetchStatus::Pending,
       FetchFailureReason::Invalid,
       {"Latest Fetch call still pending."},
       false},
  };
  const std::pair<TaskOutcome, const char*> outcomes[] = {
      {TaskOutcome::Completed, "Fetch completed successfully!"},
      {TaskOutcome::Faulted, "Fetch encountered an error."},
      {TaskOutcome::Canceled, "Fetch canceled."},
  };
  start(2);
  for (const auto& [outcome, outcome_line] : outcomes) {
    for (const Status& s : statuses) {
      // A fresh copy per case, each running the flow once.
      engine_->create_object("RemoteConfig").add_component<RemoteConfig_FB_Script>();
      // The frame starts the new copy, which puts its continuation into rc_ in place of the one
      // from the previous case. Older copies stay alive but are not answered again.
      frame();
      rc_.dependencies_done(sdk::DependencyStatus::Available);
      rc_.take();
      // The info must be set before the fetch is answered, because the continuation reads it
      // during that call.
      rc_.fetch_info = {s.status, s.reason, fetched_at, throttled_until};
      rc_.fetch_done(outcome);

      Lines expected{outcome_line};
      expected.insert(expected.end(), s.lines.begin(), s.lines.end());
      const std::string label = std::string(outcome_line) + " / status " +
                                std::to_string(static_cast<int>(s.status)) + " reason " +
                                std::to_string(static_cast<int>(s.reason));
      EXPECT_EQ(lines_after_fetch_start(), expected) << label;
      EXPECT_EQ(rc_.take(), s.activates ? Lines{"fetch_and_activate"} : Lines{}) << label;
    }
  }
}

// rc_ still holds the continuation after its component is gone, as a real service would with a
// late answer. Calling it must neither touch the destroyed object nor carry on with defaults and
// fetch.
TEST_F(RemoteTest, AContinuationForADestroyedCopyDoesNothing) {
  start(3);
  auto* script = engine_->find_object_of_type<RemoteConfig_FB_Script>();
  ASSERT_NE(script, nullptr);
  engine_->destroy(script->game_object());
  frame();
  rc_.take();
  rc_.dependencies_done(sdk::DependencyStatus::Available);
  EXPECT_TRUE(rc_.calls.empty());
}

// --- the timer -------------------------------------------------------------------------------

TEST_F(RemoteTest, WithTheDefaultIntervalTheInterstitialComesAfter62Seconds) {
  boot();
  EXPECT_FLOAT_EQ(timer().timeRemaining, 60.f - kFrame) << "read at start, counted this frame";
  fake_.interstitial_ready = true;

  // The 62 s are measured from here: 60 s of countdown, then the 2 s delay with the overlay up.
  const double t0 = engine_->time().time();  // game time of the frame the timer started in
  run(59.f);
  EXPECT_EQ(log_count(kCountdown), 0u);
  // Up to 90 frames, 1.5 s, bridge the last second with room for rounding; the loop stops in the
  // frame of the expiry, so the overlay is checked at the start of its delay.
  for (int i = 0; i < 90 && log_count(kCountdown) == 0; ++i) frame();
  ASSERT_EQ(log_count(kCountdown), 1u);
  EXPECT_TRUE(overlay_shown()) << "during the 2 s before the interstitial";
  EXPECT_TRUE(fake_.calls.empty());

  run_until_shown(3.f);
  EXPECT_NEAR(engine_->time().time() - t0, 62.0, 1.01 * kFrame);
  EXPECT_EQ(fake_.take(), Lines{"show_interstitial"});
  EXPECT_FALSE(overlay_shown());
  // The countdown restarts at the expiry, not at the show, so 60 - 2 = 58 s remain.
  EXPECT_NEAR(timer().timeRemaining, 58.f, 1.01f * kFrame) << "the next countdown has run 2 s";
  EXPECT_EQ(log_count(kCountdown), 1u);
}

TEST_F(RemoteTest, AnyWatchedObjectFreezesTheCountdownAndTimeScaleZeroDoesToo) {
  boot("10");
  run(3.f);
  // About 7 s of the 10 remain. Each hold below lasts 20 s, longer than the whole interval, so a
  // slot that failed to freeze the timer would also show up as an expiry. Exact equality is right
  // because nothing is subtracted while frozen.
  const float left = timer().timeRemaining;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    panels_[i]->set_active(true);
    run(20.f);
    EXPECT_EQ(timer().timeRemaining, left) << "panel " << i;
    panels_[i]->set_active(false);
  }
  engine_->time().set_time_scale(0.f);
  run(20.f);
  EXPECT_EQ(timer().timeRemaining, left) << "paused";
  EXPECT_EQ(log_count(kCountdown), 0u);

  engine_->time().set_time_scale(1.f);
  // This stops half a second short of the expiry, and the further second runs half a second past
  // it.
  run(left - 0.5f);
  EXPECT_EQ(log_count(kCountdown), 0u) << "resumed from where it stood";
  run(1.f);
  EXPECT_EQ(log_count(kCountdown), 1u);
}

TEST_F(RemoteTest, UnsetOrDestroyedWatchEntriesCountAsInactive) {
  boot("10");
  // Panel 1 stays active but its slot is emptied, so its state must no longer count. Panel 3 is
  // destroyed with its slot still set. The countdown has to run on past both.
  panels_[1]->set_active(true);
  timer().objectsToCkeck[1].reset();
  engine_->destroy(*panels_[3]);
  frame();
  const float left = timer().timeRemaining;
  run(1.f);
  EXPECT_NEAR(timer().timeRemaining, left - 1.f, 1e-3f);
}

TEST_F(RemoteTest, APauseDuringTheDelayKeepsTheOverlayUntilTimeRuns) {
  boot("1");
  rc_.values[kCountdown] = "100";  // read again at expiry: no second show meanwhile
  fake_.interstitial_ready = true;
  // The countdown expires after about 1 s, so this ends roughly 0.1 s into the 2 s delay.
  run(1.1f);
  ASSERT_TRUE(overlay_shown());
  engine_->time().set_time_scale(0.f);
  run(30.f);
  EXPECT_TRUE(overlay_shown());
  EXPECT_TRUE(fake_.calls.empty());
  engine_->time().set_time_scale(1.f);
  // The delay runs on scaled time: 30 s at scale 0 used up none of it, and 2.1 s covers what was
  // left.
  run(2.1f);
  EXPECT_FALSE(overlay_shown());
  EXPECT_EQ(fake_.count("show_interstitial"), 1u);
}

TEST_F(RemoteTest, IntervalZeroExpiresEveryFreeFrameAndEachStartsAShow) {
  boot("0");
  EXPECT_EQ(log_count(kCountdown), 1u) << "the start frame already expired";
  EXPECT_FLOAT_EQ(timer().timeRemaining, 0.f);
  fake_.interstitial_ready = true;
  run(3.f);  // 180 frames, each starting a 2 s delay
  // One expiry in the start frame plus one in each of the 180 frames gives 181.
  EXPECT_EQ(log_count(kCountdown), 181u);
  // A show needs its 2 s delay, 120 frames, to end within the run, so just those begun in about
  // the first 60 frames count; the bounds allow one frame either way.
  const std::size_t shows = fake_.count("show_interstitial");
  EXPECT_GE(shows, 59u);
  EXPECT_LE(shows, 61u);

  panels_[0]->set_active(true);
  engine_->log().clear();
  run(1.f);
  EXPECT_EQ(log_count(kCountdown), 0u) << "a watched panel holds it";
}

TEST_F(RemoteTest, WithNoInterstitialReadyNothingIsShownOrLoadedAndTheCountdownRestarts) {
  boot("5");
  run(5.1f);
  EXPECT_EQ(log_count(kCountdown), 1u);
  EXPECT_FALSE(overlay_shown());
  EXPECT_TRUE(timer().interCalled);
  // 5.1 s is 306 frames, plus the start frame: about 0.12 s into the second countdown, which
  // leaves roughly 4.88 s.
  EXPECT_GT(timer().timeRemaining, 4.8f);
  run(5.f);
  EXPECT_EQ(log_count(kCountdown), 2u);
  EXPECT_TRUE(fake_.calls.empty()) << "no show, no load";
}

TEST_F(RemoteTest, AStoredFalseArmStopsTheTimerAfterItsFirstCountdown) {
  boot("2");
  // With the flag cleared, the end of the countdown neither logs nor shows, and it does not
  // restart: 10 s would hold several intervals of 2 s.
  timer().interCalled = false;
  fake_.interstitial_ready = true;
  run(10.f);
  EXPECT_EQ(log_count(kCountdown), 0u);
  EXPECT_TRUE(fake_.calls.empty());
}

TEST_F(RemoteTest, ADelayedShowWithoutTheFacadeOnlyHidesTheOverlay) {
  boot("1");
  rc_.values[kCountdown] = "100";
  fake_.interstitial_ready = true;
  run(1.1f);
  ASSERT_TRUE(overlay_shown());
  // The facade goes while the delay is running, so the delayed step must look it up when it
  // resumes and still hide the overlay when there is none.
  engine_->destroy(PelmarAdsManager::instance->game_object());
  run(2.f);
  EXPECT_FALSE(overlay_shown());
  EXPECT_TRUE(fake_.calls.empty());
}

}  // namespace
