// Our daily-rewards package as the game sees it: a calendar of prizes, one claimable per local
// calendar day, and a timed reward claimable again after a waiting period.
//
// Unlike the third-party SDKs this is local logic: claims, their events and the payout run
// synchronously, inside the claim call, on the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

struct Prize {
  std::string unit;  ///< what is paid, as shown ("Coins")
  int amount = 0;
};

/// Claim events; each carries the number of the claimed prize (from 1; the timed reward has
/// one prize, number 1). Any may be empty.
struct DailyRewardsEvents {
  std::function<void(int)> daily_claimed;
  std::function<void(int)> timed_claimed;
};

class DailyRewards {
 public:
  virtual ~DailyRewards() = default;

  /// The calendar's prizes, numbered from 1 in this order.
  virtual const std::vector<Prize>& calendar() const = 0;
  /// What one timed claim pays.
  virtual const Prize& timed_prize() const = 0;

  /// The calendar prize that can be claimed now; 0 when none can.
  virtual int claimable_prize() const = 0;
  /// The calendar prize claimed last; 0 before the first claim.
  virtual int last_claimed_prize() const = 0;
  /// Until a calendar prize can be claimed: zero when one can now, nullopt when none ever can.
  virtual std::optional<std::chrono::seconds> time_until_daily() const = 0;
  virtual bool timed_claimable() const = 0;
  virtual std::optional<std::chrono::seconds> time_until_timed() const = 0;

  /// Claims claimable_prize(): raises daily_claimed, records the prize, runs the payout, then
  /// records the claim time. When nothing can be claimed: false, and the package logs why.
  virtual bool claim_daily() = 0;
  /// Claims the timed prize: raises timed_claimed(1) and records the claim time; when it is
  /// not yet claimable: false, and the package logs why.
  virtual bool claim_timed() = 0;

  /// Listeners are added, never replaced; the same one twice is heard once.
  virtual void add_listener(std::shared_ptr<DailyRewardsEvents> events) = 0;
  virtual void remove_listener(const std::shared_ptr<DailyRewardsEvents>& events) = 0;
  /// The game's rule inside a daily claim (paying the prize into the balance): it runs after
  /// the prize number is recorded and before the claim time is.
  virtual void set_daily_payout(std::function<void(int prize)> payout) = 0;
};

/// No daily rewards in this build: no prizes, nothing ever claimable, claims do nothing.
class NullDailyRewards final : public DailyRewards {
 public:
  const std::vector<Prize>& calendar() const override { return none_; }
  const Prize& timed_prize() const override { return no_prize_; }
  int claimable_prize() const override { return 0; }
  int last_claimed_prize() const override { return 0; }
  std::optional<std::chrono::seconds> time_until_daily() const override { return std::nullopt; }
  bool timed_claimable() const override { return false; }
  std::optional<std::chrono::seconds> time_until_timed() const override { return std::nullopt; }
  bool claim_daily() override { return false; }
  bool claim_timed() override { return false; }
  void add_listener(std::shared_ptr<DailyRewardsEvents>) override {}
  void remove_listener(const std::shared_ptr<DailyRewardsEvents>&) override {}
  void set_daily_payout(std::function<void(int)>) override {}

 private:
  std::vector<Prize> none_;
  Prize no_prize_;
};

}  // namespace sdk
