#include "game/rewards/CoinCounterDisplayerRewardedVideo.h"

#include <string>

#include "engine/engine.h"
#include "game/rewards/coin_credit.h"
#include "game/rewards/reward_owner.h"
#include "sdk/services.h"

sdk::MediationSdk& CoinCounterDisplayerRewardedVideo::mediation() const {
  return sdk::services(engine()).mediation;
}

void CoinCounterDisplayerRewardedVideo::ShowAd(std::string_view placement) {
  reward_owner::started_by(*this);
  mediation().show_rewarded(std::string(placement));
}

void CoinCounterDisplayerRewardedVideo::Start() {
  currentButton = game_object().get_component<engine::Button>();
  // Off until the SDK's next availability event, even when a video is ready now.
  if (engine::Button* b = currentButton.get()) b->interactable = false;
  mediation().load_rewarded();
}

void CoinCounterDisplayerRewardedVideo::OnEnable() {
  events_ = reward_owner::listen(*this);
  mediation().add_listener(events_);
}

void CoinCounterDisplayerRewardedVideo::OnDisable() {
  if (events_) mediation().remove_listener(events_);
  events_.reset();
}

void CoinCounterDisplayerRewardedVideo::RewardedVideoAvailabilityChangedEvent(bool available) {
  // No load when the video goes away: the next one is asked for by the reward buttons, the
  // level end, or this component's next start.
  if (engine::Button* b = currentButton.get()) b->interactable = available;
}

void CoinCounterDisplayerRewardedVideo::RewardedVideoAdRewardedEvent(
    const std::optional<sdk::Placement>& placement) {
  // Every enabled reward button hears this; only the one that started the video pays.
  if (!reward_owner::claim(*this)) return;
  const sdk::Placement p = placement.value_or(sdk::Placement{});
  engine().log().info("RewardedVideo - Name: " + p.name + " Reward: " + p.reward_name +
                      " Amount: " + std::to_string(p.reward_amount));
  // The placement's amount is ignored: this button always pays the same.
  coin_credit::add(engine().prefs(), kRewardCoins);
  const std::vector<std::function<void()>> listeners = onReward;
  for (const auto& f : listeners)
    if (f) f();
}
