/*
 * Formats consent errors and names the debug geographies and consent statuses as text, the names
 * being views of string literals.
 */
#include "sdk/consent.h"

#include <array>

namespace sdk {

std::string ConsentError::to_string() const { return std::to_string(code) + ": " + message; }

std::string_view debug_geography_name(DebugGeography geography) {
  // Indexed by enumerator value, so the order must follow DebugGeography: NotEea is 2 and gives
  // "not-eea".
  static constexpr std::array<std::string_view, 3> kNames = {"disabled", "eea", "not-eea"};
  return kNames[static_cast<std::size_t>(geography)];
}

std::string_view consent_status_name(ConsentStatus status) {
  static constexpr std::array<std::string_view, 4> kNames = {"unknown", "not-required", "required",
                                                             "obtained"};
  return kNames[static_cast<std::size_t>(status)];
}

}  // namespace sdk
