/*
 * Subscribes to the daily-rewards service while enabled, filling in only the callback of the
 * chosen panel; a claim there reaches LogClaim, which looks the prize up by number and logs it.
 */
#include "game/rewards/DailyRewardClaimLog.h"

#include <string>

#include "engine/engine.h"
#include "sdk/services.h"

void DailyRewardClaimLog::OnEnable() {
  engine::Handle<DailyRewardClaimLog> self(this);
  auto log_claim = [self](int prize) {
    if (DailyRewardClaimLog* p = self.get()) p->LogClaim(prize);
  };
  events_ = std::make_shared<sdk::DailyRewardsEvents>();
  // Set panel before enabling: the callback is picked once here, while LogClaim reads the field
  // again at each claim.
  if (panel == Panel::Daily)
    events_->daily_claimed = log_claim;
  else
    events_->timed_claimed = log_claim;
  sdk::services(engine()).daily_rewards.add_listener(events_);
}

void DailyRewardClaimLog::OnDisable() {
  if (!events_) return;
  sdk::services(engine()).daily_rewards.remove_listener(events_);
  events_.reset();
}

void DailyRewardClaimLog::LogClaim(int prize) {
  const sdk::DailyRewards& rewards = sdk::services(engine()).daily_rewards;
  const sdk::Prize* claimed = nullptr;
  if (panel == Panel::Timed) {
    if (prize == 1) claimed = &rewards.timed_prize();
  } else if (prize >= 1 && prize <= static_cast<int>(rewards.calendar().size())) {
    // Prize numbers start at 1, so prize 7 reads index 6.
    claimed = &rewards.calendar()[static_cast<std::size_t>(prize - 1)];
  }
  if (!claimed) return;
  engine().log().info(claimed->unit);
  engine().log().info(std::to_string(claimed->amount));
}
