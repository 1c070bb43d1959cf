/*
 * Registers a payout callback at start; each daily claim that runs it passes a prize number, which
 * CreditPrize turns into an amount and adds to the saved balance.
 */
#include "game/rewards/DailyRewardCoins.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "sdk/daily_rewards.h"
#include "sdk/services.h"

namespace {
constexpr const char* kCoinsKey = "coins";

int saturating_add(int a, int b) {
  // Widened before adding, since int overflow is undefined: INT_MAX + 1 is held exactly here, then
  // clamped back to INT_MAX.
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}
}  // namespace

void DailyRewardCoins::Start() {
  engine().log().info("Coins: " + std::to_string(engine().prefs().get_int(kCoinsKey)));
  // The package keeps the payout; a weak handle, so a copy gone meanwhile pays nothing.
  engine::Handle<DailyRewardCoins> self(this);
  sdk::services(engine()).daily_rewards.set_daily_payout([self](int prize) {
    if (DailyRewardCoins* p = self.get()) p->CreditPrize(prize);
  });
}

void DailyRewardCoins::CreditPrize(int prize) {
  const auto& calendar = sdk::services(engine()).daily_rewards.calendar();
  // Must come before the lookup: prize 0 would turn into a huge index once cast to size_t.
  if (prize < 1 || prize > static_cast<int>(calendar.size())) return;
  engine::SaveStore& prefs = engine().prefs();
  const int balance = saturating_add(prefs.get_int(kCoinsKey),
                                     calendar[static_cast<std::size_t>(prize - 1)].amount);
  prefs.set_int(kCoinsKey, balance);
  engine().log().info("Coins: " + std::to_string(balance));
}
