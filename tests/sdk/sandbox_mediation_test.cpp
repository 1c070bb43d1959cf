/*
 * Plays through ad loads and shows in the mediation sandbox on the fixture's fake clock. A call
 * such as load_interstitial() starts a timed answer, ticks deliver it to the listeners as events,
 * and Recorder turns those into lines of text so that order and content can be compared together.
 * The ledger belongs to the fixture and is shared with the sandbox: its `fill` and `auto_complete`
 * flags decide how loads end, and its call counts outlive a sandbox that is replaced. Steering
 * calls such as complete_interstitial_load() take the timer's place, and their events also wait
 * for the next tick.
 */
#include "sdk/sandbox_mediation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/sdk/sandbox_fixture.h"

namespace {

using sdk::MediationCall;
using sdk::SandboxLedger;
using sdk::SandboxMediation;

// Every event a listener receives, as text ("interstitial_show_failed 1002: ...").
struct Recorder {
  std::vector<std::string> events;
  std::shared_ptr<sdk::MediationEvents> listener = std::make_shared<sdk::MediationEvents>();

  Recorder() {
    auto& e = *listener;
    // The callbacks keep `this`, so a Recorder must stay where it was built; a copy would share
    // the listener, which still writes to the first one's events.
    auto plain = [this](const char* name) { return [this, name] { events.emplace_back(name); }; };
    auto with_error = [this](const char* name) {
      // The error is optional; without one the line is the bare event name.
      return [this, name](std::optional<sdk::AdError> err) {
        std::string line = name;
        if (err) line.append(" ").append(err->to_string());
        events.push_back(line);
      };
    };
    e.banner_loaded = plain("banner_loaded");
    e.banner_load_failed = with_error("banner_load_failed");
    e.interstitial_ready = plain("interstitial_ready");
    e.interstitial_load_failed = with_error("interstitial_load_failed");
    e.interstitial_show_succeeded = plain("interstitial_show_succeeded");
    e.interstitial_show_failed = with_error("interstitial_show_failed");
    e.interstitial_opened = plain("interstitial_opened");
    e.interstitial_closed = plain("interstitial_closed");
    e.rewarded_opened = plain("rewarded_opened");
    e.rewarded_closed = plain("rewarded_closed");
    e.rewarded_availability_changed = [this](bool a) {
      events.push_back(std::string("rewarded_availability ") + (a ? "true" : "false"));
    };
    e.rewarded_started = plain("rewarded_started");
    e.rewarded_ended = plain("rewarded_ended");
    e.rewarded_rewarded = [this](std::optional<sdk::Placement> p) {
      events.push_back("rewarded_rewarded " + (p ? p->to_string() : std::string()));
    };
    e.rewarded_show_failed = with_error("rewarded_show_failed");
  }
  std::vector<std::string> take() { return std::exchange(events, {}); }
};

class SandboxMediationTest : public sdk_test::SandboxClockFixture {
 protected:
  void SetUp() override {
    SandboxClockFixture::SetUp();
    sdk_ = std::make_unique<SandboxMediation>(host(), ledger_);
    sdk_->add_listener(rec_.listener);
  }
  void run(double s) { SandboxClockFixture::run(*sdk_, s); }
  void frame() { SandboxClockFixture::frame(*sdk_); }

  std::unique_ptr<SandboxMediation> sdk_;
  Recorder rec_;
};

using Events = std::vector<std::string>;

struct LoadCase {
  const char* format;
  std::function<void(SandboxMediation&)> load;
  // Delay after which the sandbox must answer; run() rounds it to whole frames.
  double seconds;
  const char* filled_event;
  const char* unfilled_event;
};

// Without fill the rewarded row reports availability false and carries no error, unlike the other
// two.
const LoadCase kLoads[] = {
    {"banner",
     [](SandboxMediation& m) { m.load_banner(sdk::BannerSize::Smart, sdk::BannerPosition::Top); },
     0.5, "banner_loaded", "banner_load_failed 1001: No fill"},
    {"interstitial", [](SandboxMediation& m) { m.load_interstitial(); }, 1.0, "interstitial_ready",
     "interstitial_load_failed 1001: No fill"},
    {"rewarded", [](SandboxMediation& m) { m.load_rewarded(); }, 1.5, "rewarded_availability true",
     "rewarded_availability false"},
};

TEST_F(SandboxMediationTest, LoadsAnswerAfterTheirDelayWithFillOrNoFill) {
  for (bool fill : {true, false}) {
    for (const LoadCase& c : kLoads) {
      SCOPED_TRACE(std::string(c.format) + (fill ? " fill" : " no fill"));
      ledger_.fill = fill;
      // A new sandbox per row, so an ad left ready by one row cannot affect the next. The recorder
      // is reused, so each row has to end with its list empty.
      sdk_ = std::make_unique<SandboxMediation>(host(), ledger_);
      sdk_->add_listener(rec_.listener);
      c.load(*sdk_);
      EXPECT_TRUE(rec_.take().empty()) << "answered from inside the load call";
      // For the one-second interstitial this is 58 frames, and the two below make 60.
      run(c.seconds - 2.0 / 60.0);
      EXPECT_TRUE(rec_.take().empty()) << "answered early";
      run(2.0 / 60.0);
      EXPECT_EQ(rec_.take(), Events{fill ? c.filled_event : c.unfilled_event});
      run(5.0);
      EXPECT_TRUE(rec_.take().empty()) << "answered twice";
    }
  }
}

TEST_F(SandboxMediationTest, InterstitialShowsThenClosesAfterThreeSeconds) {
  sdk_->load_interstitial();
  EXPECT_FALSE(sdk_->is_interstitial_ready());
  run(1.0);
  ASSERT_TRUE(sdk_->is_interstitial_ready());
  rec_.take();

  sdk_->show_interstitial();
  EXPECT_TRUE(sdk_->interstitial_showing());
  EXPECT_FALSE(sdk_->is_interstitial_ready()) << "a shown interstitial is used up";
  EXPECT_TRUE(rec_.take().empty());
  frame();
  EXPECT_EQ(rec_.take(), (Events{"interstitial_opened", "interstitial_show_succeeded"}));
  // With the frame above, this reaches frame 179 after the show, one short of three seconds; the
  // two frames below go past them.
  run(3.0 - 2.0 / 60.0);
  EXPECT_TRUE(sdk_->interstitial_showing());
  run(2.0 / 60.0);
  EXPECT_EQ(rec_.take(), Events{"interstitial_closed"});
  EXPECT_FALSE(sdk_->interstitial_showing());
}

TEST_F(SandboxMediationTest, ExplicitCloseEndsTheInterstitialOnce) {
  sdk_->load_interstitial();
  run(1.0);
  sdk_->show_interstitial();
  run(0.5);
  rec_.take();
  std::string err;
  ASSERT_TRUE(sdk_->close_interstitial(err)) << err;
  EXPECT_TRUE(rec_.take().empty()) << "closed from inside the steering call";
  frame();
  EXPECT_EQ(rec_.take(), Events{"interstitial_closed"});
  run(4.0);
  EXPECT_TRUE(rec_.take().empty()) << "the timed close still fired";
  EXPECT_FALSE(sdk_->close_interstitial(err));
  EXPECT_EQ(err, "no interstitial showing");
}

TEST_F(SandboxMediationTest, ShowWithoutReadyAdFailsOnTheNextTick) {
  sdk_->show_interstitial();
  sdk_->show_rewarded("Menu");
  EXPECT_TRUE(rec_.take().empty());
  frame();
  // Both failures come in the same tick, in the order of the calls.
  EXPECT_EQ(rec_.take(), (Events{"interstitial_show_failed 1002: No ad ready to show",
                                 "rewarded_show_failed 1002: No ad ready to show"}));
  EXPECT_FALSE(sdk_->interstitial_showing());
  EXPECT_FALSE(sdk_->rewarded_showing());
}

TEST_F(SandboxMediationTest, RewardedVideoRunsToTheRewardOrClosesEarlyWithout) {
  struct Case {
    bool close_early;
    std::string placement;
    Events at_end;
  };
  // A video watched to its end gives ended, the reward, then closed. An early close gives closed
  // alone, so `rewarded_closed` by itself is no proof of a reward.
  const Case cases[] = {
      {false,
       "",
       {"rewarded_ended", "rewarded_rewarded DefaultRewardedVideo (coins: 1)", "rewarded_closed"}},
      {false, "Level", {"rewarded_ended", "rewarded_rewarded Level (coins: 1)", "rewarded_closed"}},
      {true, "", {"rewarded_closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement + (c.close_early ? " closed early" : " watched"));
    // The rows share one sandbox, and showing a video uses it up, so each row has to load again.
    sdk_->load_rewarded();
    run(1.5);
    ASSERT_TRUE(sdk_->is_rewarded_available());
    rec_.take();
    sdk_->show_rewarded(c.placement);
    frame();
    EXPECT_EQ(rec_.take(),
              (Events{"rewarded_opened", "rewarded_availability false", "rewarded_started"}));
    EXPECT_TRUE(sdk_->rewarded_showing());
    EXPECT_FALSE(sdk_->is_rewarded_available());
    // The time left counts down from the show call, so one frame is already gone; the tolerance
    // covers the float step.
    EXPECT_NEAR(sdk_->rewarded_seconds_left(), SandboxMediation::kShowSeconds - 1.0 / 60.0, 1e-3);
    if (c.close_early) {
      std::string err;
      ASSERT_TRUE(sdk_->finish_rewarded(false, err)) << err;
      frame();
    } else {
      run(3.0);
    }
    EXPECT_EQ(rec_.take(), c.at_end);
    EXPECT_FALSE(sdk_->rewarded_showing());
    EXPECT_EQ(sdk_->rewarded_seconds_left(), 0.0);
    // Catches a timer left running by the early close, or end events repeated after a full view.
    run(4.0);
    EXPECT_TRUE(rec_.take().empty());
  }
}

TEST_F(SandboxMediationTest, LoadAskedDuringARewardedVideoPreparesTheNextOne) {
  sdk_->load_rewarded();
  run(1.5);
  sdk_->show_rewarded();
  frame();
  sdk_->load_rewarded();  // what a reward button does when told "not available"
  // Enough for the show to end and for a 1.5-second load, so a request dropped because a video was
  // playing would leave nothing available.
  run(3.0);
  EXPECT_TRUE(sdk_->is_rewarded_available());
}

TEST_F(SandboxMediationTest, AutoOffWaitsForSteering) {
  // Set after the sandbox was built, which works because it reads the shared ledger when loading.
  ledger_.auto_complete = false;
  sdk_->load_banner(sdk::BannerSize::Smart, sdk::BannerPosition::Top);
  sdk_->load_interstitial();
  sdk_->load_rewarded();
  run(30.0);
  EXPECT_TRUE(rec_.take().empty());

  std::string err;
  // The bool says whether the load fills, so false gives the banner its No fill error. The events
  // come out in the order of these three calls.
  ASSERT_TRUE(sdk_->complete_banner_load(false, err)) << err;
  ASSERT_TRUE(sdk_->complete_interstitial_load(true, err)) << err;
  ASSERT_TRUE(sdk_->complete_rewarded_load(true, err)) << err;
  EXPECT_TRUE(rec_.take().empty());
  frame();
  EXPECT_EQ(rec_.take(), (Events{"banner_load_failed 1001: No fill", "interstitial_ready",
                                 "rewarded_availability true"}));

  // Nothing pending any more: each steer says so.
  EXPECT_FALSE(sdk_->complete_banner_load(true, err));
  EXPECT_EQ(err, "no banner load pending");
  EXPECT_FALSE(sdk_->complete_interstitial_load(true, err));
  EXPECT_FALSE(sdk_->complete_rewarded_load(true, err));
  // The video was loaded but not shown, so there is nothing to finish.
  EXPECT_FALSE(sdk_->finish_rewarded(true, err));
}

TEST_F(SandboxMediationTest, SteeringAnswersAnAutomaticLoadEarlyAndOnlyOnce) {
  sdk_->load_interstitial();
  run(0.2);
  std::string err;
  // At 0.2 s the one-second load is still pending, so this answer takes its place. The timed one
  // must then neither add an event nor leave an ad ready.
  ASSERT_TRUE(sdk_->complete_interstitial_load(false, err)) << err;
  frame();
  EXPECT_EQ(rec_.take(), Events{"interstitial_load_failed 1001: No fill"});
  run(2.0);
  EXPECT_TRUE(rec_.take().empty()) << "the timed answer still came";
  EXPECT_FALSE(sdk_->is_interstitial_ready());
}

TEST_F(SandboxMediationTest, BannerVisibilityFollowsLoadDisplayHideDestroy) {
  auto load = [&] { sdk_->load_banner(sdk::BannerSize::Smart, sdk::BannerPosition::Top); };
  load();
  sdk_->display_banner();  // not loaded yet: nothing to display
  EXPECT_FALSE(sdk_->banner_visible());
  run(0.5);
  EXPECT_TRUE(sdk_->banner_visible()) << "a loaded banner shows at its position";
  sdk_->hide_banner();
  EXPECT_FALSE(sdk_->banner_visible());
  sdk_->display_banner();
  EXPECT_TRUE(sdk_->banner_visible());
  sdk_->destroy_banner();
  EXPECT_FALSE(sdk_->banner_visible());
  EXPECT_FALSE(sdk_->banner_loaded());
  sdk_->display_banner();
  EXPECT_FALSE(sdk_->banner_visible()) << "a destroyed banner cannot be displayed";

  // Hidden while loading: loads but stays hidden.
  load();
  // The banner arrives half a second after its load call, so the hide has to be kept until then.
  sdk_->hide_banner();
  run(0.5);
  EXPECT_TRUE(sdk_->banner_loaded());
  EXPECT_FALSE(sdk_->banner_visible());

  // Destroyed while loading: the load is dropped.
  sdk_->destroy_banner();
  // Discards the two `banner_loaded` lines gathered so far, so the empty check below speaks for
  // the destroyed load alone.
  rec_.take();
  load();
  // At 0.2 s the half-second load is still unanswered when the destroy comes, and the run after it
  // passes the due time.
  run(0.2);
  sdk_->destroy_banner();
  run(1.0);
  EXPECT_TRUE(rec_.take().empty());
  EXPECT_FALSE(sdk_->banner_loaded());
}

TEST_F(SandboxMediationTest, CountsEveryCallInTheProcessWideLedger) {
  // No tick runs in this test, so no ad finishes loading; display, hide and show calls with
  // nothing behind them must still be counted.
  sdk_->init("key-1", {"banner", "interstitial", "rewardedvideo"});
  sdk_->load_banner(sdk::BannerSize::Smart, sdk::BannerPosition::Top);
  sdk_->load_banner(sdk::BannerSize::Smart, sdk::BannerPosition::Top);
  sdk_->display_banner();
  sdk_->hide_banner();
  sdk_->destroy_banner();
  sdk_->load_interstitial();
  sdk_->load_interstitial();  // answered by the load in flight, still counted
  sdk_->show_interstitial();
  sdk_->load_rewarded();
  sdk_->show_rewarded();
  // A relaunch: a new sandbox, the same ledger.
  sdk_ = std::make_unique<SandboxMediation>(host(), ledger_);
  sdk_->init("key-1", {"banner"});

  // `init` is 2 because each sandbox got one call; the other counts come from the first sandbox
  // alone.
  const std::pair<const char*, long> expected[] = {{"init", 2},
                                                   {"load_banner", 2},
                                                   {"display_banner", 1},
                                                   {"hide_banner", 1},
                                                   {"destroy_banner", 1},
                                                   {"load_interstitial", 2},
                                                   {"show_interstitial", 1},
                                                   {"load_rewarded", 1},
                                                   {"show_rewarded", 1}};
  for (const auto& [name, n] : expected) {
    // Going from name to call and back checks that the two lookups agree.
    auto call = sdk::mediation_call_from_name(name);
    ASSERT_TRUE(call) << name;
    EXPECT_EQ(ledger_.calls(*call), n) << name;
    EXPECT_EQ(sdk::mediation_call_name(*call), name);
  }
  EXPECT_FALSE(sdk::mediation_call_from_name("show_banner"));
}

TEST_F(SandboxMediationTest, InitAndPauseForwardingAreRecorded) {
  sdk_->init("sandbox-key", {"banner", "interstitial", "rewardedvideo"});
  EXPECT_TRUE(sdk_->initialised());
  EXPECT_EQ(sdk_->app_key(), "sandbox-key");
  ASSERT_FALSE(log_.empty());
  EXPECT_NE(log_.back().find("sandbox-key"), std::string::npos);
  EXPECT_NE(log_.back().find("banner,interstitial,rewardedvideo"), std::string::npos);
  sdk_->on_application_pause(true);
  sdk_->on_application_pause(false);
  EXPECT_EQ(sdk_->pause_calls(), (std::vector<bool>{true, false}));
}

TEST_F(SandboxMediationTest, ListenerRemovedDuringDeliveryHearsNoMore) {
  Recorder second;
  sdk_->add_listener(second.listener);
  sdk_->add_listener(second.listener);  // added twice, heard once
  // The first listener drops the second when the interstitial is ready.
  rec_.listener->interstitial_ready = [&] {
    // Replaces the handler that Recorder installed, so it has to record the event itself.
    rec_.events.emplace_back("interstitial_ready");
    sdk_->remove_listener(second.listener);
  };
  // The banner answers at 0.5 s, with both listening, and the interstitial at 1.0 s. The second
  // listener was added after the first and is removed just before its turn, so it must be skipped
  // even in the delivery under way.
  sdk_->load_banner(sdk::BannerSize::Smart, sdk::BannerPosition::Top);
  sdk_->load_interstitial();
  run(1.0);
  EXPECT_EQ(second.take(), Events{"banner_loaded"});
  EXPECT_EQ(rec_.take(), (Events{"banner_loaded", "interstitial_ready"}));
  EXPECT_EQ(sdk_->listener_count(), 1u);
}

}  // namespace
