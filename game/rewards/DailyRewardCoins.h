// The game's rule inside the daily-rewards package: a claimed calendar prize is paid into the
// coin balance "coins". Timed rewards pay nothing into it.
#pragma once

#include "engine/behaviour.h"

class DailyRewardCoins final : public engine::Behaviour {
 public:
  /// Adds the amount of calendar prize `prize` (from 1) to "coins", saturating at INT_MAX, and
  /// logs the new balance; nothing for a number outside the calendar.
  void CreditPrize(int prize);

  /// Logs the balance and inserts CreditPrize into the package's daily claim.
  void Start() override;
};
