// Which reward button started the rewarded video now playing. The SDK hands its rewarded event
// to every listener, so without this one video would pay every reward button on screen; only
// the component whose ShowAd started the video may grant for it. A close does not end the
// record (some SDKs deliver the reward after the close); a video closed early simply never sends
// the rewarded event, and the next ShowAd replaces the record.
#pragma once

#include "engine/object.h"

namespace reward_owner {

/// Records `starter` as the component whose ShowAd started the current video (replaces any
/// earlier one: only the latest show can end in a reward).
void started_by(engine::Component& starter);

/// True for the starter of the current video, once: the claim uses the record up, so a second
/// rewarded event for the same show pays nothing.
bool claim(const engine::Component& self);

/// Forgets `self` as the starter (its video failed to show).
void release(const engine::Component& self);

}  // namespace reward_owner
