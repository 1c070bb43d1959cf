// Adding a reward to the stored coin balance.
#pragma once

#include "engine/prefs.h"

namespace coin_credit {

/// "coins" += amount, read and written back at once. The sum saturates at the int range
/// instead of wrapping: a long run of rewards must never turn the balance negative.
/// Returns the new balance.
int add(engine::SaveStore& prefs, int amount);

}  // namespace coin_credit
