// A button that plays a rewarded video and grants its reward kind when the video was watched.
// The scene wires the button's click to ShowAd and may add listeners to onReward; the button
// is interactable only while the SDK has a video available.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/ui.h"
#include "game/rewards/reward_owner.h"
#include "sdk/mediation.h"

/// What a watched video grants. Any other stored value behaves as MENU.
enum class RewardType : std::int32_t {
  MENU = 0,
  CHECKPOINT = 1,
  EXTRA_REWARD = 2,
  UNLOCK_GAMEMODE = 3,
  UNLOCK_CAR_AD = 4,
  DOUBLE_REWARD = 5,
  FREE_COINS = 6,
  TRY_FREE_CAR = 7,
};

/// The enumerator's name as log lines write it; a value outside the kinds in decimal.
std::string reward_type_name(RewardType type);

class RewardedVideoComponent final : public engine::Behaviour {
 public:
  static constexpr int kExtraReward = 30;
  static constexpr int kFreeCoins = 50;

  RewardType rewardType = RewardType::MENU;
  /// Raised once per granted reward (after the kind's own grant, see grant()).
  std::vector<std::function<void()>> onReward;

  /// Shows a rewarded video for `placement`; this button alone is paid when it completes.
  void ShowAd(std::string_view placement);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  template <class Button>
  friend std::shared_ptr<sdk::MediationEvents> reward_owner::listen(Button& self);
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdRewardedEvent(const std::optional<sdk::Placement>& placement);
  void RewardedVideoAdShowFailedEvent();
  void grant(const std::optional<sdk::Placement>& placement);
  void raise_on_reward();
  void set_interactable(bool on);
  sdk::MediationSdk& mediation() const;
  void log(const std::string& line) const;

  /// The button on this object, found at Start; empty before.
  engine::Handle<engine::Button> currentButton;
  std::shared_ptr<sdk::MediationEvents> events_;  ///< while enabled
};
