/*
 * Formats mediation errors and placements as text, such as "double (Coins: 50)" for a placement.
 */
#include "sdk/mediation.h"

namespace sdk {

std::string AdError::to_string() const { return std::to_string(code) + ": " + description; }

std::string Placement::to_string() const {
  return name + " (" + reward_name + ": " + std::to_string(reward_amount) + ")";
}

}  // namespace sdk
