// Logs each claim of one daily-rewards panel (the calendar or the timed reward): the prize's
// unit text, then its amount. Listens only while enabled; grants nothing.
#pragma once

#include <memory>

#include "engine/behaviour.h"
#include "sdk/daily_rewards.h"

class DailyRewardClaimLog final : public engine::Behaviour {
 public:
  enum class Panel { Daily, Timed };
  /// Whose claims this hook logs.
  Panel panel = Panel::Daily;

  /// Logs prize `prize` of this hook's panel; nothing for a number it does not have.
  void LogClaim(int prize);

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<sdk::DailyRewardsEvents> events_;
};
