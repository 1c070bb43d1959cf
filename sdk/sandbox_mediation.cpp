/*
 * Plays the part of an ad network for banners, interstitials and rewarded videos, reporting
 * results to listeners through delayed calls. Each format has a load state and a generation
 * number; a load or show stores the number in its timer, and the matching done or close method
 * ignores a timer whose number is out of date. Steering uses this to end a step early: it raises
 * the number and queues the same method for the next tick. The ledger supplies the fill,
 * completion and reward settings and keeps the call counts, while tick-driven delivery keeps load
 * and show events out of the calls that caused them.
 */
#include "sdk/sandbox_mediation.h"

#include <algorithm>

#include "sdk/sandbox_ledger.h"

namespace sdk {

namespace {
const AdError kNoFill{1001, "No fill"};
const AdError kNothingToShow{1002, "No ad ready to show"};
const AdError kAlreadyShowing{1003, "Another ad is showing"};
}  // namespace

SandboxMediation::SandboxMediation(SandboxHost host, SandboxLedger& ledger)
    : host_(std::move(host)), ledger_(ledger), calls_(host_.now) {}

void SandboxMediation::count(MediationCall call) { ledger_.count(call); }

void SandboxMediation::log(const std::string& text) const {
  if (host_.log) host_.log("SandboxMediation --> " + text);
}

// The copied shared_ptrs also keep each listener alive while its callback runs, even if that
// callback removes it.
template <class Member, class... Args>
void SandboxMediation::emit(Member member, const Args&... args) {
  // A listener may add or remove listeners; walk a copy and skip the ones removed meanwhile.
  auto snapshot = listeners_;
  for (auto& l : snapshot) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) continue;
    auto& f = (*l).*member;
    if (f) f(args...);
  }
}

void SandboxMediation::init(const std::string& app_key, const std::vector<std::string>& formats) {
  count(MediationCall::Init);
  initialised_ = true;
  app_key_ = app_key;
  formats_ = formats;
  std::string joined;
  for (const auto& f : formats) joined += (joined.empty() ? "" : ",") + f;
  log("init app key " + app_key + " formats " + joined);
}

void SandboxMediation::add_listener(std::shared_ptr<MediationEvents> events) {
  if (events && std::find(listeners_.begin(), listeners_.end(), events) == listeners_.end())
    listeners_.push_back(std::move(events));
}

void SandboxMediation::remove_listener(const std::shared_ptr<MediationEvents>& events) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), events), listeners_.end());
}

// --- banner ----------------------------------------------------------------------------------

void SandboxMediation::load_banner(BannerSize size, BannerPosition position) {
  count(MediationCall::LoadBanner);
  banner_requests_.emplace_back(size, position);
  // Only a hide made after the latest request keeps the banner hidden once it loads; an earlier
  // one is forgotten here.
  banner_hidden_since_request_ = false;
  banner_pending_ = true;
  const unsigned gen = ++banner_gen_;  // a newer request replaces the one in flight
  // A ready banner stays ready while its replacement loads, so it can remain on screen, and it
  // survives if the new load fails.
  if (banner_ != LoadState::Ready) banner_ = LoadState::Loading;
  // Without auto_complete the load stays pending until complete_banner_load() ends it. The fill
  // setting is taken now, so changing it affects later loads and not this one.
  if (ledger_.auto_complete) {
    const bool filled = ledger_.fill;
    calls_.add(kBannerLoadSeconds, [this, gen, filled] { banner_done(gen, filled); });
  }
}

void SandboxMediation::banner_done(unsigned gen, bool filled) {
  // Two loads in a row give generations 1 and 2; the timer holding 1 stops here, so only the
  // second load reports. The pending check stops the timer of a banner that was destroyed
  // meanwhile.
  if (gen != banner_gen_ || !banner_pending_) return;
  banner_pending_ = false;
  if (filled) {
    banner_ = LoadState::Ready;
    // A loaded banner shows at its position unless the game hid it meanwhile.
    if (!banner_hidden_since_request_) banner_visible_ = true;
    emit(&MediationEvents::banner_loaded);
  } else {
    if (banner_ == LoadState::Loading) banner_ = LoadState::None;
    emit(&MediationEvents::banner_load_failed, std::optional<AdError>(kNoFill));
  }
}

void SandboxMediation::display_banner() {
  count(MediationCall::DisplayBanner);
  // Before the load is done this shows nothing yet, but it cancels an earlier hide, so the banner
  // appears as soon as it is ready.
  banner_hidden_since_request_ = false;
  if (banner_ == LoadState::Ready) banner_visible_ = true;
}

void SandboxMediation::hide_banner() {
  count(MediationCall::HideBanner);
  banner_hidden_since_request_ = true;
  banner_visible_ = false;
}

void SandboxMediation::destroy_banner() {
  count(MediationCall::DestroyBanner);
  banner_pending_ = false;  // a load in flight is dropped with the banner
  banner_ = LoadState::None;
  banner_visible_ = false;
}

bool SandboxMediation::complete_banner_load(bool filled, std::string& error) {
  if (!banner_pending_) {
    error = "no banner load pending";
    return false;
  }
  // The new number retires the automatic timer. The load stays pending until the tick, so a second
  // call before then replaces this result with its own.
  const unsigned gen = ++banner_gen_;
  calls_.add(0.0, [this, gen, filled] { banner_done(gen, filled); });
  return true;
}

// --- interstitial ----------------------------------------------------------------------------

bool SandboxMediation::is_interstitial_ready() const { return interstitial_ == LoadState::Ready; }

void SandboxMediation::load_interstitial() {
  count(MediationCall::LoadInterstitial);
  // A repeated request is counted but raises no event of its own, even when an ad is already
  // ready.
  if (interstitial_ != LoadState::None) return;  // the load in flight or the ready ad answers
  interstitial_ = LoadState::Loading;
  const unsigned gen = ++interstitial_gen_;
  if (ledger_.auto_complete) {
    const bool filled = ledger_.fill;
    calls_.add(kInterstitialLoadSeconds, [this, gen, filled] { interstitial_done(gen, filled); });
  }
}

void SandboxMediation::interstitial_done(unsigned gen, bool filled) {
  if (gen != interstitial_gen_ || interstitial_ != LoadState::Loading) return;
  interstitial_ = filled ? LoadState::Ready : LoadState::None;
  if (filled)
    emit(&MediationEvents::interstitial_ready);
  else
    emit(&MediationEvents::interstitial_load_failed, std::optional<AdError>(kNoFill));
}

bool SandboxMediation::complete_interstitial_load(bool filled, std::string& error) {
  if (interstitial_ != LoadState::Loading) {
    error = "no interstitial load pending";
    return false;
  }
  const unsigned gen = ++interstitial_gen_;
  calls_.add(0.0, [this, gen, filled] { interstitial_done(gen, filled); });
  return true;
}

void SandboxMediation::show_interstitial() {
  count(MediationCall::ShowInterstitial);
  // A showing ad of either full-screen kind blocks this one, and that error wins over a missing
  // load. A refusal leaves a ready ad in place for a later try.
  if (interstitial_showing_ || rewarded_showing_ || interstitial_ != LoadState::Ready) {
    const AdError err =
        interstitial_showing_ || rewarded_showing_ ? kAlreadyShowing : kNothingToShow;
    calls_.add(0.0, [this, err] {
      emit(&MediationEvents::interstitial_show_failed, std::optional<AdError>(err));
    });
    return;
  }
  interstitial_ = LoadState::None;  // consumed; the next one needs a load
  interstitial_showing_ = true;
  const unsigned gen = ++interstitial_show_gen_;
  // Not tied to the generation, so the opened event is sent even if steering closes the ad in the
  // same frame. Queued first, it also runs before that close.
  calls_.add(0.0, [this] {
    emit(&MediationEvents::interstitial_opened);
    emit(&MediationEvents::interstitial_show_succeeded);
  });
  calls_.add(kShowSeconds, [this, gen] { interstitial_close(gen); });
}

void SandboxMediation::interstitial_close(unsigned gen) {
  if (gen != interstitial_show_gen_ || !interstitial_showing_) return;
  // Cleared before the event, so a listener can show the next ad from its closed callback.
  interstitial_showing_ = false;
  emit(&MediationEvents::interstitial_closed);
}

bool SandboxMediation::close_interstitial(std::string& error) {
  if (!interstitial_showing_) {
    error = "no interstitial showing";
    return false;
  }
  const unsigned gen = ++interstitial_show_gen_;
  calls_.add(0.0, [this, gen] { interstitial_close(gen); });
  return true;
}

// --- rewarded video --------------------------------------------------------------------------

bool SandboxMediation::is_rewarded_available() const { return rewarded_ == LoadState::Ready; }

void SandboxMediation::load_rewarded() {
  count(MediationCall::LoadRewarded);
  if (rewarded_ != LoadState::None) return;
  rewarded_ = LoadState::Loading;
  const unsigned gen = ++rewarded_gen_;
  if (ledger_.auto_complete) {
    const bool filled = ledger_.fill;
    calls_.add(kRewardedLoadSeconds, [this, gen, filled] { rewarded_done(gen, filled); });
  }
}

// One event covers both results: the flag is true for a loaded video and false for a failed load.
void SandboxMediation::rewarded_done(unsigned gen, bool filled) {
  if (gen != rewarded_gen_ || rewarded_ != LoadState::Loading) return;
  rewarded_ = filled ? LoadState::Ready : LoadState::None;
  emit(&MediationEvents::rewarded_availability_changed, filled);
}

bool SandboxMediation::complete_rewarded_load(bool filled, std::string& error) {
  if (rewarded_ != LoadState::Loading) {
    error = "no rewarded load pending";
    return false;
  }
  const unsigned gen = ++rewarded_gen_;
  calls_.add(0.0, [this, gen, filled] { rewarded_done(gen, filled); });
  return true;
}

void SandboxMediation::show_rewarded(const std::string& placement) {
  count(MediationCall::ShowRewarded);
  if (interstitial_showing_ || rewarded_showing_ || rewarded_ != LoadState::Ready) {
    const AdError err =
        interstitial_showing_ || rewarded_showing_ ? kAlreadyShowing : kNothingToShow;
    calls_.add(0.0, [this, err] {
      emit(&MediationEvents::rewarded_show_failed, std::optional<AdError>(err));
    });
    return;
  }
  // Done at once, so is_rewarded_available() turns false in this call, while the availability
  // event follows on a tick.
  rewarded_ = LoadState::None;  // the video is used up: loads asked for from now on proceed
  rewarded_showing_ = true;
  rewarded_placement_ = placement.empty() ? kDefaultPlacement : placement;
  const unsigned gen = ++rewarded_show_gen_;
  calls_.add(0.0, [this] {
    emit(&MediationEvents::rewarded_opened);
    emit(&MediationEvents::rewarded_availability_changed, false);
    emit(&MediationEvents::rewarded_started);
  });
  // Kept only for rewarded_seconds_left(); the timer below is what ends the video.
  rewarded_ends_at_ = calls_.now() + kShowSeconds;
  calls_.add(kShowSeconds, [this, gen] { rewarded_end(gen, true); });
}

double SandboxMediation::rewarded_seconds_left() const {
  if (!rewarded_showing_) return 0.0;
  const double left = rewarded_ends_at_ - calls_.now();
  // The end time can pass before the tick that closes the video, so a negative rest is reported as
  // zero.
  return left > 0.0 ? left : 0.0;
}

void SandboxMediation::rewarded_end(unsigned gen, bool watched) {
  if (gen != rewarded_show_gen_ || !rewarded_showing_) return;
  rewarded_showing_ = false;
  // A video that was not watched to the end reports only the close. A watched one reports ended,
  // then the reward, then closed. The reward amount is read here, so steering it during playback
  // still changes this reward.
  if (watched) {
    emit(&MediationEvents::rewarded_ended);
    emit(&MediationEvents::rewarded_rewarded,
         std::optional<Placement>(
             Placement{rewarded_placement_, kRewardName, ledger_.reward_amount}));
  }
  emit(&MediationEvents::rewarded_closed);
}

bool SandboxMediation::finish_rewarded(bool watched, std::string& error) {
  if (!rewarded_showing_) {
    error = "no rewarded video showing";
    return false;
  }
  // Retires the full-length timer, so the video ends once, with the `watched` value given here. It
  // still counts as showing until the next tick.
  const unsigned gen = ++rewarded_show_gen_;
  calls_.add(0.0, [this, gen, watched] { rewarded_end(gen, watched); });
  return true;
}

// Pauses are only recorded and logged; load and show timers keep their due times.
void SandboxMediation::on_application_pause(bool paused) {
  pause_calls_.push_back(paused);
  log(paused ? "application paused" : "application resumed");
}

}  // namespace sdk
