// The daily-rewards package on the host's clocks and the game's save store. It is our own
// package, not a stand-in: these are its real rules, and moving the device clock moves it.
//
// Local time is the host's wall clock plus the UTC offset. Stored progress, under the
// package's own keys:
//   "LastReward"       int     the calendar prize claimed last (0 = none yet)
//   "LastRewardTime"   string  local time of that claim, "YYYY-MM-DD HH:MM:SS"
//   "TimedRewardsTime" string  local time of the last timed claim, same form
// Calendar: prize 1 first, then the next prize on each later calendar day a claim is made
// (missed days skip nothing), back to 1 after the last. At most one claim per calendar day.
// Timed reward: claimable at once, then again timed_interval after each claim.
// Clock set back before a stored claim: nothing is claimable until the clock again reaches the
// calendar day after that claim (daily) or the claim plus the interval (timed); moving the clock
// about never pays twice. A stored time that cannot be read counts as no claim yet. Reads are
// fresh from the store on every call (other code may write the keys, e.g. a scenario).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs.h"
#include "sdk/daily_rewards.h"
#include "sdk/sandbox_clock.h"

namespace sdk {

struct DailyRewardsConfig {
  std::vector<Prize> calendar = {{"Coins", 25},  {"Coins", 50},  {"Coins", 75}, {"Coins", 100},
                                 {"Coins", 150}, {"Coins", 200}, {"Coins", 300}};
  Prize timed_prize{"Coins", 20};
  std::chrono::seconds timed_interval = std::chrono::hours(4);
};

/// What the package was asked; the owner keeps it across relaunches.
struct DailyRewardsSteering {
  struct Counts {
    long claim_daily = 0, claim_timed = 0;
  } counts;

  /// "claim_daily", "claim_timed"; -1 for any other name.
  long calls(std::string_view call) const;
};

class SandboxDailyRewards final : public DailyRewards {
 public:
  static constexpr std::string_view kLastRewardKey = "LastReward";
  static constexpr std::string_view kLastRewardTimeKey = "LastRewardTime";
  static constexpr std::string_view kTimedRewardsTimeKey = "TimedRewardsTime";

  /// `utc_offset_seconds` gives the device's offset of local time from UTC (empty = UTC).
  SandboxDailyRewards(SandboxHost host, std::function<long()> utc_offset_seconds,
                      engine::SaveStore& store, DailyRewardsSteering& steering,
                      DailyRewardsConfig config = {});

  const std::vector<Prize>& calendar() const override { return config_.calendar; }
  const Prize& timed_prize() const override { return config_.timed_prize; }
  int claimable_prize() const override;
  int last_claimed_prize() const override;
  std::optional<std::chrono::seconds> time_until_daily() const override;
  bool timed_claimable() const override;
  std::optional<std::chrono::seconds> time_until_timed() const override;
  bool claim_daily() override;
  bool claim_timed() override;
  void add_listener(std::shared_ptr<DailyRewardsEvents> events) override;
  void remove_listener(const std::shared_ptr<DailyRewardsEvents>& events) override;
  void set_daily_payout(std::function<void(int prize)> payout) override {
    payout_ = std::move(payout);
  }

  /// The package has no steering events (move the device clock instead); always false.
  bool steer(std::string_view event, const std::vector<std::string>& args, std::string& error);
  long calls(std::string_view call) const { return steering_.calls(call); }

  /// Local time as the package stores it, and back (nullopt when unreadable).
  static std::string format_local(std::chrono::sys_seconds local);
  static std::optional<std::chrono::sys_seconds> parse_local(std::string_view text);

 private:
  std::chrono::sys_seconds local_now() const;
  /// The prize claimable at `now` and the wait until one is.
  int daily_prize_at(std::chrono::sys_seconds now, std::chrono::seconds* wait) const;
  bool timed_at(std::chrono::sys_seconds now, std::chrono::seconds* wait) const;
  template <class Member>
  void emit(Member member, int prize);
  void log(const std::string& text) const;

  SandboxHost host_;
  std::function<long()> utc_offset_;
  engine::SaveStore& store_;
  DailyRewardsSteering& steering_;
  DailyRewardsConfig config_;
  std::vector<std::shared_ptr<DailyRewardsEvents>> listeners_;
  std::function<void(int)> payout_;
};

}  // namespace sdk
