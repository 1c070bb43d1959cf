/*
 * Adds an amount to the saved coin count, summing in a wider type so nothing overflows before the
 * clamp.
 */
#include "game/rewards/coin_credit.h"

#include <algorithm>
#include <climits>

namespace coin_credit {

int add(engine::SaveStore& prefs, int amount) {
  const long long sum = static_cast<long long>(prefs.get_int("coins")) + amount;
  const int balance = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
  prefs.set_int("coins", balance);
  return balance;
}

}  // namespace coin_credit
