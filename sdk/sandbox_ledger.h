// What the sandbox SDKs were asked, and how tests steer them.
//
// The owner of a run (the scenario session, a test fixture) keeps one ledger for every launch:
// a scenario that relaunches the game still sees the calls made before the relaunch, and
// steering set before a relaunch stays in force (it stands for the ad network and the config
// server, not for the device).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

/// The mediation calls that are counted.
enum class MediationCall {
  Init,
  LoadBanner,
  DisplayBanner,
  HideBanner,
  DestroyBanner,
  LoadInterstitial,
  ShowInterstitial,
  LoadRewarded,
  ShowRewarded,
  Count
};

/// The scenario name of a call ("init", "load_banner", ...) and back; nullopt if unknown.
std::string_view mediation_call_name(MediationCall call);
std::optional<MediationCall> mediation_call_from_name(std::string_view name);

/// How the sandbox remote-config service answers the next fetches.
enum class FetchOutcome { Ok, Fail, Throttle };

class SandboxLedger {
 public:
  void count(MediationCall call) { ++counts_[static_cast<std::size_t>(call)]; }
  long calls(MediationCall call) const { return counts_[static_cast<std::size_t>(call)]; }

  // Mediation steering: fill = loads succeed; auto_complete = loads finish on their own.
  bool fill = true;
  bool auto_complete = true;
  /// The reward amount later rewarded placements carry (the sandbox's default is 1).
  int reward_amount = 1;

  // Remote-config steering: the values the server hands out and how fetches end.
  std::map<std::string, std::string, std::less<>> server_values;
  FetchOutcome fetch_outcome = FetchOutcome::Ok;

  /// Back to a fresh ledger.
  void clear();

 private:
  std::array<long, static_cast<std::size_t>(MediationCall::Count)> counts_{};
};

}  // namespace sdk
