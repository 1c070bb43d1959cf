/*
 * Tests a daily prize calendar and a four-hour timed reward by setting the device's wall clock and
 * asking what can be claimed. The sandbox reads the time through host() and a UTC offset callback,
 * and keeps its progress in `store_`, so a change to `wall_` or to the store shows at the next
 * call, with no tick. Store and steering sit in the fixture, so relaunch() hands the old progress
 * to a new sandbox.
 */
#include "sdk/sandbox_daily_rewards.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "tests/sdk/sandbox_fixture.h"

namespace {

using namespace std::chrono_literals;
using sdk::SandboxDailyRewards;

class DailyRewardsTest : public sdk_test::SandboxClockFixture {
 protected:
  void SetUp() override {
    SandboxClockFixture::SetUp();
    relaunch();
  }
  void relaunch() {
    // The offset is read through a callback, so a test can change `utc_offset_` later without a
    // relaunch.
    rewards_ = std::make_unique<SandboxDailyRewards>(
        host(), [this] { return utc_offset_; }, store_, steering_);
  }
  /// Puts the device clock at a local time ("YYYY-MM-DD HH:MM:SS").
  void set_local(const char* text) {
    // A failed assertion returns from this helper alone and leaves the clock unmoved; the calling
    // test goes on.
    auto local = SandboxDailyRewards::parse_local(text);
    ASSERT_TRUE(local) << text;
    // Local minus offset is UTC: 23:59 at +3600 puts `wall_` at 22:59.
    wall_ = std::chrono::system_clock::time_point(*local - std::chrono::seconds(utc_offset_));
  }
  void advance(std::chrono::seconds s) { wall_ += s; }

  engine::MemorySaveStore store_;
  sdk::DailyRewardsSteering steering_;
  long utc_offset_ = 3600;  // local time is an hour ahead of UTC
  std::unique_ptr<SandboxDailyRewards> rewards_;
};

TEST_F(DailyRewardsTest, OnePrizePerLocalCalendarDayAcrossMidnight) {
  set_local("2026-03-10 23:59:00");
  EXPECT_EQ(rewards_->claimable_prize(), 1) << "the first prize is there from the start";
  EXPECT_EQ(rewards_->time_until_daily(), 0s);
  ASSERT_TRUE(rewards_->claim_daily());
  EXPECT_EQ(rewards_->last_claimed_prize(), 1);

  set_local("2026-03-10 23:59:30");
  EXPECT_EQ(rewards_->claimable_prize(), 0);
  EXPECT_EQ(rewards_->time_until_daily(), 30s);
  EXPECT_FALSE(rewards_->claim_daily());
  EXPECT_EQ(log_.back(), "DailyRewards --> no daily prize can be claimed now (next in 00:00:30)");

  set_local("2026-03-11 00:00:00");
  EXPECT_EQ(rewards_->claimable_prize(), 2) << "a new calendar day, a minute later";
  ASSERT_TRUE(rewards_->claim_daily());
  set_local("2026-03-11 23:59:59");
  EXPECT_FALSE(rewards_->claim_daily());
  EXPECT_EQ(rewards_->last_claimed_prize(), 2);
  EXPECT_EQ(rewards_->calls("claim_daily"), 4) << "refused claims are calls too";
}

TEST_F(DailyRewardsTest, CalendarAdvancesOnePrizePerClaimAndStartsAgainAfterSeven) {
  set_local("2026-03-01 09:00:00");
  std::vector<int> claimed;
  for (int day = 0; day < 9; ++day) {
    claimed.push_back(rewards_->claimable_prize());
    ASSERT_TRUE(rewards_->claim_daily());
    // The fourth claim is followed by a three-day gap, and the next prize is still 5.
    advance(day == 3 ? 72h : 24h);  // days without a claim skip nothing
  }
  EXPECT_EQ(claimed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1, 2}));
}

TEST_F(DailyRewardsTest, CalendarDayIsTheLocalOne) {
  // Claimed at 20:00 UTC; asked again at 23:30 UTC. Only where local time has passed midnight
  // is it a new day.
  struct Case {
    long offset;
    int claimable;
  };
  // In local time the rows claim and ask at 20:00 and 23:30 on one day; 15:00 and 18:30 on one
  // day; 22:00 and then 01:30 on the next day, the one new prize; 01:00 and 04:30, both already on
  // the 11th.
  const Case cases[] = {{0, 0}, {-5 * 3600, 0}, {2 * 3600, 2}, {5 * 3600, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // Assigned in place because the sandbox goes on using this object; it clears the claim left by
    // the row before.
    store_ = engine::MemorySaveStore();
    utc_offset_ = c.offset;
    const auto claim_utc = std::chrono::system_clock::time_point(
        std::chrono::sys_days(std::chrono::year(2026) / 3 / 10) + 20h);
    wall_ = claim_utc;
    ASSERT_TRUE(rewards_->claim_daily());
    wall_ = claim_utc + 3h + 30min;
    EXPECT_EQ(rewards_->claimable_prize(), c.claimable);
  }
}

TEST_F(DailyRewardsTest, ClaimRaisesTheEventRecordsThePrizePaysThenRecordsTheTime) {
  set_local("2026-03-10 12:00:00");
  // Seeds prize 4 as claimed the day before, which makes this claim prize 5.
  store_.set_string(SandboxDailyRewards::kLastRewardTimeKey, "2026-03-09 08:00:00");
  store_.set_int(SandboxDailyRewards::kLastRewardKey, 4);
  std::vector<std::string> steps;
  // Reads the store when called, so each step records how much of the claim was written by then.
  auto stored = [this] {
    return std::to_string(store_.get_int(SandboxDailyRewards::kLastRewardKey)) + " " +
           store_.get_string(SandboxDailyRewards::kLastRewardTimeKey);
  };
  auto listener = std::make_shared<sdk::DailyRewardsEvents>();
  listener->daily_claimed = [&](int n) {
    steps.push_back("event " + std::to_string(n) + ", " + stored());
  };
  rewards_->add_listener(listener);
  rewards_->add_listener(listener);  // heard once
  rewards_->set_daily_payout([&](int n) {
    steps.push_back("payout " + std::to_string(rewards_->calendar()[n - 1].amount) + ", " +
                    stored());
  });

  ASSERT_TRUE(rewards_->claim_daily());
  // The event sees the old number and the old time, the payout the new number and the old time,
  // and the new time is written after the payout returns. Moving any of these writes changes what
  // a handler reads back.
  EXPECT_EQ(steps, (std::vector<std::string>{"event 5, 4 2026-03-09 08:00:00",
                                             "payout 150, 5 2026-03-09 08:00:00"}));
  EXPECT_EQ(stored(), "5 2026-03-10 12:00:00");

  rewards_->remove_listener(listener);
  steps.clear();
  set_local("2026-03-11 12:00:00");
  ASSERT_TRUE(rewards_->claim_daily());
  EXPECT_EQ(steps, (std::vector<std::string>{"payout 200, 6 2026-03-10 12:00:00"}));
}

TEST_F(DailyRewardsTest, TimedRewardComesBackAfterExactlyFourHours) {
  set_local("2026-03-10 10:00:00");
  std::vector<int> heard;
  auto listener = std::make_shared<sdk::DailyRewardsEvents>();
  listener->timed_claimed = [&](int n) { heard.push_back(n); };
  rewards_->add_listener(listener);
  EXPECT_TRUE(rewards_->timed_claimable()) << "ready before the first claim";
  ASSERT_TRUE(rewards_->claim_timed());
  EXPECT_EQ(heard, std::vector<int>{1});
  EXPECT_EQ(store_.get_string(SandboxDailyRewards::kTimedRewardsTimeKey), "2026-03-10 10:00:00");
  EXPECT_EQ(store_.get_int(SandboxDailyRewards::kLastRewardKey), 0) << "the calendar is untouched";

  struct Case {
    const char* at;
    bool claimable;
    std::chrono::seconds wait;
  };
  // Four hours after 10:00:00 is 14:00:00, and the limit itself counts as ready.
  const Case cases[] = {{"2026-03-10 13:59:00", false, 60s},
                        {"2026-03-10 13:59:59", false, 1s},
                        {"2026-03-10 14:00:00", true, 0s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    set_local(c.at);
    EXPECT_EQ(rewards_->timed_claimable(), c.claimable);
    EXPECT_EQ(rewards_->time_until_timed(), c.wait);
  }
  set_local("2026-03-10 13:59:00");
  EXPECT_FALSE(rewards_->claim_timed());
  EXPECT_EQ(log_.back(), "DailyRewards --> timed reward not ready (next in 00:01:00)");
  set_local("2026-03-10 14:00:00");
  ASSERT_TRUE(rewards_->claim_timed());
  // The listener gets 1 both times, so the number is not a running count. The refused claim in
  // between raised no event but is among the three calls.
  EXPECT_EQ(heard, (std::vector<int>{1, 1}));
  EXPECT_EQ(rewards_->calls("claim_timed"), 3);
}

TEST_F(DailyRewardsTest, ClockSetBackNeverPaysTwice) {
  set_local("2026-03-10 10:00:00");
  ASSERT_TRUE(rewards_->claim_daily());
  ASSERT_TRUE(rewards_->claim_timed());

  set_local("2026-03-09 12:00:00");  // a day and 22 hours back
  // A claim dated the 10th also blocks the days before it, so the wait runs from noon on the 9th
  // to the midnight that starts the 11th: 12 + 24 = 36 hours. The timed reward is due at 14:00 on
  // the 10th, 24 + 2 = 26 hours away.
  EXPECT_EQ(rewards_->claimable_prize(), 0);
  EXPECT_EQ(rewards_->time_until_daily(), 36h) << "until the day after the claim";
  EXPECT_FALSE(rewards_->timed_claimable());
  EXPECT_EQ(rewards_->time_until_timed(), 26h);

  set_local("2026-03-10 23:59:59");
  EXPECT_EQ(rewards_->claimable_prize(), 0);
  set_local("2026-03-11 00:00:00");
  EXPECT_EQ(rewards_->claimable_prize(), 2);
  EXPECT_TRUE(rewards_->timed_claimable());
}

TEST_F(DailyRewardsTest, ProgressIsReadFromTheStoreOnEveryCall) {
  set_local("2026-03-10 10:00:00");
  struct Case {
    const char* name;
    int last_reward;
    const char* last_time;
    int claimable;
  };
  // The clock stands at 10:00 on the 10th. A time that cannot be parsed lets the claim through but
  // keeps the prize number, so 3 still leads to 4; a number beyond the seven prizes leads back to
  // 1.
  const Case cases[] = {
      {"claimed yesterday", 3, "2026-03-09 22:00:00", 4},
      {"claimed today", 3, "2026-03-10 00:00:01", 0},
      {"unreadable time counts as no claim", 3, "10/03/2026 09:00", 4},
      {"impossible date", 3, "2026-02-30 09:00:00", 4},
      {"prize out of range starts over", 9, "2026-03-09 22:00:00", 1},
      {"never claimed", 0, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written behind the package's back (a scenario's `set pref`), then a relaunch.
    store_.set_int(SandboxDailyRewards::kLastRewardKey, c.last_reward);
    store_.set_string(SandboxDailyRewards::kLastRewardTimeKey, c.last_time);
    // Asked before the relaunch as well, since progress cached in the sandbox would pass the
    // second check but not this one.
    EXPECT_EQ(rewards_->claimable_prize(), c.claimable);
    relaunch();
    EXPECT_EQ(rewards_->claimable_prize(), c.claimable);
  }
}

TEST_F(DailyRewardsTest, StoredTimesReadBackAsWritten) {
  const auto t = std::chrono::sys_days(std::chrono::year(2026) / 1 / 5) + 7h + 8min + 9s;
  EXPECT_EQ(SandboxDailyRewards::format_local(t), "2026-01-05 07:08:09");
  EXPECT_EQ(SandboxDailyRewards::parse_local("2026-01-05 07:08:09"), t);
  // Hour 24, month 13, a trailing character and a missing time are all refused, so the text must
  // match in full and be in range.
  for (const char* bad :
       {"2026-01-05 24:00:00", "2026-13-01 00:00:00", "2026-01-05 07:08:09x", "2026-01-05", ""})
    EXPECT_FALSE(SandboxDailyRewards::parse_local(bad)) << bad;
}

TEST_F(DailyRewardsTest, CountsOutliveARelaunchAndThePackageHasNoSteering) {
  set_local("2026-03-10 10:00:00");
  rewards_->claim_daily();
  relaunch();
  // Refused, as today's prize is taken, yet counted: hence the 2 below.
  rewards_->claim_daily();
  rewards_->claim_timed();
  EXPECT_EQ(rewards_->calls("claim_daily"), 2);
  EXPECT_EQ(rewards_->calls("claim_timed"), 1);
  EXPECT_EQ(rewards_->calls("claim"), -1);
  std::string error;
  EXPECT_FALSE(rewards_->steer("reset", {}, error));
  EXPECT_EQ(error,
            "unknown dailyrewards event 'reset' (the package has none; move the device "
            "clock instead)");
}

}  // namespace
