// Which reward button started the rewarded video now playing. The SDK hands its rewarded event
// to every listener, so without this one video would pay every reward button on screen; only
// the component whose ShowAd started the video may grant for it. A close does not end the
// record (some SDKs deliver the reward after the close); a video closed early simply never sends
// the rewarded event, and the next ShowAd replaces the record.
#pragma once

#include <memory>
#include <optional>

#include "engine/object.h"
#include "sdk/mediation.h"

namespace reward_owner {

/// Records `starter` as the component whose ShowAd started the current video (replaces any
/// earlier one: only the latest show can end in a reward).
void started_by(engine::Component& starter);

/// True for the starter of the current video, once: the claim uses the record up, so a second
/// rewarded event for the same show pays nothing.
bool claim(const engine::Component& self);

/// Forgets `self` as the starter (its video failed to show).
void release(const engine::Component& self);

/// The rewarded-video events a reward button listens to: availability, reward and show
/// failure, each reaching `self` through a weak handle (the SDK may outlive it). Opened,
/// clicked, closed, started and ended need nothing from a reward button and stay empty.
template <class Button>
std::shared_ptr<sdk::MediationEvents> listen(Button& self) {
  engine::Handle<Button> h(&self);
  auto events = std::make_shared<sdk::MediationEvents>();
  events->rewarded_availability_changed = [h](bool available) {
    if (auto* c = h.get()) c->RewardedVideoAvailabilityChangedEvent(available);
  };
  events->rewarded_rewarded = [h](std::optional<sdk::Placement> placement) {
    if (auto* c = h.get()) c->RewardedVideoAdRewardedEvent(placement);
  };
  events->rewarded_show_failed = [h](std::optional<sdk::AdError>) {
    if (auto* c = h.get()) c->RewardedVideoAdShowFailedEvent();
  };
  return events;
}

}  // namespace reward_owner
