#include "game/rewards/RewardedVideoComponent.h"

#include "engine/engine.h"
#include "game/level/GamePlay.h"
#include "game/level/LevelSeletion.h"
#include "game/rewards/coin_credit.h"
#include "game/rewards/reward_owner.h"
#include "sdk/services.h"

namespace {
const char* bool_text(bool v) { return v ? "True" : "False"; }
}  // namespace

std::string reward_type_name(RewardType type) {
  switch (type) {
    case RewardType::MENU:
      return "MENU";
    case RewardType::CHECKPOINT:
      return "CHECKPOINT";
    case RewardType::EXTRA_REWARD:
      return "EXTRA_REWARD";
    case RewardType::UNLOCK_GAMEMODE:
      return "UNLOCK_GAMEMODE";
    case RewardType::UNLOCK_CAR_AD:
      return "UNLOCK_CAR_AD";
    case RewardType::DOUBLE_REWARD:
      return "DOUBLE_REWARD";
    case RewardType::FREE_COINS:
      return "FREE_COINS";
    case RewardType::TRY_FREE_CAR:
      return "TRY_FREE_CAR";
  }
  return std::to_string(static_cast<std::int32_t>(type));
}

sdk::MediationSdk& RewardedVideoComponent::mediation() const {
  return sdk::services(engine()).mediation;
}

void RewardedVideoComponent::log(const std::string& line) const { engine().log().info(line); }

void RewardedVideoComponent::ShowAd(std::string_view placement) {
  reward_owner::started_by(*this);
  mediation().show_rewarded(std::string(placement));
}

void RewardedVideoComponent::Start() {
  log("RewardedVideo: object " + name() + " ON Start");
  currentButton = game_object().get_component<engine::Button>();
  const bool available = mediation().is_rewarded_available();
  log(std::string("RewardedVideo: available videoReward ") + bool_text(available) + " ON Start");
  set_interactable(available);
  mediation().load_rewarded();
}

void RewardedVideoComponent::OnEnable() {
  log("RewardedVideo: object " + name() + " ONenable");
  events_ = reward_owner::listen(*this);
  mediation().add_listener(events_);
}

void RewardedVideoComponent::OnDisable() {
  log("RewardedVideo: object " + name() + " ON Disable");
  if (events_) mediation().remove_listener(events_);
  events_.reset();
}

void RewardedVideoComponent::RewardedVideoAvailabilityChangedEvent(bool available) {
  log(std::string("RewardedVideo - Changed Ad availability to ") + bool_text(available) +
      " object name " + name());
  if (!available) mediation().load_rewarded();
  set_interactable(available);
}

void RewardedVideoComponent::RewardedVideoAdRewardedEvent(
    const std::optional<sdk::Placement>& placement) {
  // Every enabled reward button hears this; only the one that started the video pays.
  if (!reward_owner::claim(*this)) return;
  const sdk::Placement p = placement.value_or(sdk::Placement{});
  log("RewardedVideo - Name: " + p.name + " Reward: " + p.reward_name +
      " Amount: " + std::to_string(p.reward_amount));
  log("RewardedType1" + reward_type_name(rewardType));
  engine::Handle<RewardedVideoComponent> self(this);
  grant(placement);
  // A listener may have destroyed this button (a continue reloads the level).
  if (self) mediation().load_rewarded();
}

void RewardedVideoComponent::RewardedVideoAdShowFailedEvent() { reward_owner::release(*this); }

void RewardedVideoComponent::grant(const std::optional<sdk::Placement>& placement) {
  engine::SaveStore& prefs = engine().prefs();
  const std::string kind = reward_type_name(rewardType);
  engine::Handle<RewardedVideoComponent> self(this);
  switch (rewardType) {
    case RewardType::CHECKPOINT:
      raise_on_reward();
      return;
    case RewardType::EXTRA_REWARD:
      log("RewardedType2" + kind);
      coin_credit::add(prefs, kExtraReward);
      raise_on_reward();
      if (self) set_interactable(false);
      return;
    case RewardType::UNLOCK_GAMEMODE:
      log("RewardedType UNLOCK_GAMEMODE50");
      raise_on_reward();
      return;
    case RewardType::UNLOCK_CAR_AD:
      log("RewardedType UNLOCK_CAR_AD50");
      raise_on_reward();
      return;
    case RewardType::DOUBLE_REWARD:
      log("RewardedType3" + kind);
      // With no level scene loaded there are no level coins to double: nothing is added, the
      // button still turns off and onReward is still raised.
      if (LevelSeletion* level = LevelSeletion::Instance.get())
        coin_credit::add(prefs, level->LevelCoins);
      set_interactable(false);
      raise_on_reward();
      return;
    case RewardType::FREE_COINS:
      log("RewardedType450");
      coin_credit::add(prefs, kFreeCoins);
      raise_on_reward();
      return;
    case RewardType::TRY_FREE_CAR:
      // With no level controller running there is no level to lend a car for: nothing is
      // lent, onReward is still raised.
      if (GamePlay* game = GamePlay::Instance.get()) game->GiveFreeCar();
      raise_on_reward();
      return;
    case RewardType::MENU:
      break;
  }
  // MENU, and any value outside the kinds: the amount the placement carries.
  coin_credit::add(prefs, placement ? placement->reward_amount : 0);
  raise_on_reward();
}

void RewardedVideoComponent::raise_on_reward() {
  // A copy: a listener may add listeners or destroy this component while the list runs.
  const std::vector<std::function<void()>> listeners = onReward;
  for (const auto& f : listeners)
    if (f) f();
}

void RewardedVideoComponent::set_interactable(bool on) {
  if (engine::Button* b = currentButton.get()) b->interactable = on;
}
