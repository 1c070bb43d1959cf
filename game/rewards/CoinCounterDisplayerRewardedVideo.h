// The rewarded-video button beside a coin counter: a watched video pays a fixed 100 coins.
// The scene wires the button's click to ShowAd and the counter's refresh to onReward.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/ui.h"
#include "game/rewards/reward_owner.h"
#include "sdk/mediation.h"

class CoinCounterDisplayerRewardedVideo final : public engine::Behaviour {
 public:
  static constexpr int kRewardCoins = 100;

  /// Raised after the coins are credited (e.g. CoinCounterDisplayer::DisplayCoinCount).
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
  /// A video it started did not show: it is no longer the starter.
  void RewardedVideoAdShowFailedEvent() { reward_owner::release(*this); }
  sdk::MediationSdk& mediation() const;

  /// The button on this object, found at Start; empty before.
  engine::Handle<engine::Button> currentButton;
  std::shared_ptr<sdk::MediationEvents> events_;  ///< while enabled
};
