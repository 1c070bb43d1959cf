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

#include "sdk/remote_config.h"
#include "sdk/sandbox_app_ads.h"
#include "sdk/sandbox_consent.h"
#include "sdk/sandbox_daily_rewards.h"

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

class SandboxLedger {
 public:
  void count(MediationCall call) { ++counts_[static_cast<std::size_t>(call)]; }
  long calls(MediationCall call) const { return counts_[static_cast<std::size_t>(call)]; }

  // Mediation steering: fill = loads succeed; auto_complete = loads finish on their own.
  bool fill = true;
  bool auto_complete = true;
  /// The reward amount later rewarded placements carry (the sandbox's default is 1).
  int reward_amount = 1;

  // The other sandboxes' steering and counts.
  RemoteConfigSteering remote_config;
  AppAdsSteering app_ads;
  ConsentSteering consent;
  DailyRewardsSteering daily_rewards;

  /// Back to a fresh ledger.
  void clear();

 private:
  std::array<long, static_cast<std::size_t>(MediationCall::Count)> counts_{};
};

}  // namespace sdk
