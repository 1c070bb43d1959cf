/*
 * Maps counted mediation calls to their scenario names and back, and resets the ledger.
 */
#include "sdk/sandbox_ledger.h"

namespace sdk {

namespace {
// Indexed by the enum's value, so the order must match MediationCall; a name out of place would
// label another call's count.
constexpr std::array<std::string_view, static_cast<std::size_t>(MediationCall::Count)> kCallNames =
    {"init",           "load_banner",       "display_banner",    "hide_banner",
     "destroy_banner", "load_interstitial", "show_interstitial", "load_rewarded",
     "show_rewarded"};
}  // namespace

std::string_view mediation_call_name(MediationCall call) {
  auto i = static_cast<std::size_t>(call);
  return i < kCallNames.size() ? kCallNames[i] : std::string_view{};
}

std::optional<MediationCall> mediation_call_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kCallNames.size(); ++i)
    if (kCallNames[i] == name) return static_cast<MediationCall>(i);
  return std::nullopt;
}

// Resets steering as well as counts.
void SandboxLedger::clear() { *this = SandboxLedger{}; }

}  // namespace sdk
