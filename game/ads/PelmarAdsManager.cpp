/*
 * Drives the mediation SDK: starts it, requests and shows its ads, and logs what it reports. Awake
 * stores the key and picks the surviving copy, then Start initialises the SDK, subscribes the
 * handlers and requests the first banner and interstitial. After that, calls go out through the
 * show and hide operations and events come back through the table built in subscribe.
 * _isBannerAvailable links the two directions for the banner; for interstitials and rewarded
 * videos the SDK itself is asked each time.
 */
#include "game/ads/PelmarAdsManager.h"

#include "engine/engine.h"
#include "engine/process_state.h"
#include "engine/single_instance.h"
#include "game/ads/AdmobAppOpen.h"
#include "sdk/mediation.h"
#include "sdk/services.h"

std::string PelmarAdsManager::appKey;
engine::Handle<PelmarAdsManager> PelmarAdsManager::instance;
static engine::ResetOnRelaunch reset_app_key{"PelmarAdsManager::appKey", PelmarAdsManager::appKey};
static engine::ResetOnRelaunch reset_instance{"PelmarAdsManager::instance",
                                              PelmarAdsManager::instance};

namespace {
// SDK errors and placements are optional: an empty one is logged as empty text instead of being
// dereferenced.
template <class T>
std::string text_of(const std::optional<T>& v) {
  return v ? v->to_string() : std::string();
}
}  // namespace

// Fetched from the engine's services on each use, so this component stores no reference to the
// SDK.
sdk::MediationSdk& PelmarAdsManager::mediation() const { return sdk::services(engine()).mediation; }

void PelmarAdsManager::log(const std::string& line) const { engine().log().info(line); }

// Because appKey is static, Start uses the key of whichever copy woke last before it, which need
// not be its own AdsKey.
void PelmarAdsManager::Awake() {
  appKey = AdsKey;  // every copy takes it, also one on its way out
  duplicate_ = !engine::keep_single_instance(*this, instance);
}

void PelmarAdsManager::Start() {
  // Without this check a second copy would initialise the SDK again and add a second listener.
  if (duplicate_) return;
  log("Pelmar Technnologu --> Start() init with key " + appKey);
  sdk::MediationSdk& sdk = mediation();
  sdk.init(appKey, {"banner", "interstitial", "rewardedvideo"});
  // Subscribed before the first loads are requested, so their results cannot be missed; a lost
  // banner_loaded would leave _isBannerAvailable unset and showBannerAd would go on loading
  // instead of displaying.
  subscribe(sdk);
  sdk.load_banner(sdk::BannerSize::Smart, sdk::BannerPosition::Top);
  sdk.load_interstitial();
}

void PelmarAdsManager::subscribe(sdk::MediationSdk& sdk) {
  // Handlers hold a weak handle: an SDK that outlives this component never calls a dead one.
  engine::Handle<PelmarAdsManager> self(this);
  // Wraps a handler without arguments. The handle and the member pointer are captured by value,
  // since the returned callable is used long after subscribe has returned.
  auto call = [self](void (PelmarAdsManager::*handler)()) {
    return [self, handler] {
      if (auto* p = self.get()) (p->*handler)();
    };
  };
  // The same for handlers with one argument. Handler and argument types are both deduced, so one
  // wrapper serves errors, placements and the availability bool.
  auto call_with = [self](auto handler) {
    return [self, handler](auto arg) {
      if (auto* p = self.get()) (p->*handler)(std::move(arg));
    };
  };
  // The member shares ownership of the table, so it stays alive at least as long as this component
  // holds it.
  events_ = std::make_shared<sdk::MediationEvents>();
  sdk::MediationEvents& e = *events_;
  e.banner_loaded = call(&PelmarAdsManager::BannerAdLoadedEvent);
  e.banner_load_failed = call_with(&PelmarAdsManager::BannerAdLoadFailedEvent);
  e.banner_clicked = call(&PelmarAdsManager::BannerAdClickedEvent);
  e.banner_screen_presented = call(&PelmarAdsManager::BannerAdScreenPresentedEvent);
  e.banner_screen_dismissed = call(&PelmarAdsManager::BannerAdScreenDismissedEvent);
  e.banner_left_application = call(&PelmarAdsManager::BannerAdLeftApplicationEvent);
  e.interstitial_ready = call(&PelmarAdsManager::InterstitialAdReadyEvent);
  e.interstitial_load_failed = call_with(&PelmarAdsManager::InterstitialAdLoadFailedEvent);
  e.interstitial_show_succeeded = call(&PelmarAdsManager::InterstitialAdShowSucceededEvent);
  e.interstitial_show_failed = call_with(&PelmarAdsManager::InterstitialAdShowFailedEvent);
  e.interstitial_clicked = call(&PelmarAdsManager::InterstitialAdClickedEvent);
  e.interstitial_opened = call(&PelmarAdsManager::InterstitialAdOpenedEvent);
  e.interstitial_closed = call(&PelmarAdsManager::InterstitialAdClosedEvent);
  e.rewarded_opened = call(&PelmarAdsManager::RewardedVideoAdOpenedEvent);
  e.rewarded_closed = call(&PelmarAdsManager::RewardedVideoAdClosedEvent);
  e.rewarded_availability_changed =
      call_with(&PelmarAdsManager::RewardedVideoAvailabilityChangedEvent);
  e.rewarded_started = call(&PelmarAdsManager::RewardedVideoAdStartedEvent);
  e.rewarded_ended = call(&PelmarAdsManager::RewardedVideoAdEndedEvent);
  e.rewarded_rewarded = call_with(&PelmarAdsManager::RewardedVideoAdRewardedEvent);
  e.rewarded_show_failed = call_with(&PelmarAdsManager::RewardedVideoAdShowFailedEvent);
  // Registered last, once the slots above are filled, so no event can meet a half-built table.
  sdk.add_listener(events_);
}

void PelmarAdsManager::OnApplicationPause(bool paused) {
  // Only the surviving copy forwards pause and resume, so the SDK hears of each change once from
  // this class.
  if (duplicate_) return;
  mediation().on_application_pause(paused);
}

// --- operations ------------------------------------------------------------------------------

void PelmarAdsManager::showBannerAd() {
  sdk::MediationSdk& sdk = mediation();
  // Before BannerAdLoadedEvent has run, a call only requests a load; after it, a call displays the
  // loaded banner.
  if (_isBannerAvailable)
    sdk.display_banner();
  else
    sdk.load_banner(sdk::BannerSize::Smart, sdk::BannerPosition::Top);
}

// Leaves _isBannerAvailable alone, so the next showBannerAd displays the same banner again without
// a new load.
void PelmarAdsManager::hideBannerAd() { mediation().hide_banner(); }

void PelmarAdsManager::destroyBannerAd() {
  mediation().destroy_banner();
  // A destroyed banner cannot be displayed; clearing the flag makes the next showBannerAd load a
  // new one.
  _isBannerAvailable = false;
}

void PelmarAdsManager::showInterstitialAd() {
  sdk::MediationSdk& sdk = mediation();
  // When none is ready this call shows nothing: it requests a load, and InterstitialAdReadyEvent
  // does not show the result, so the caller has to ask again later.
  if (sdk.is_interstitial_ready())
    sdk.show_interstitial();
  else
    sdk.load_interstitial();
}

void PelmarAdsManager::showRewardedVideoAd() {
  sdk::MediationSdk& sdk = mediation();
  // Unlike the interstitial, a missing rewarded video is only logged; no load is requested here.
  if (sdk.is_rewarded_available())
    sdk.show_rewarded();
  else
    log("PelmarAdsManager --> showRewardedVideoAdQuendix() no rewarded available");
}

// --- banner events ---------------------------------------------------------------------------

void PelmarAdsManager::BannerAdLoadedEvent() {
  // From here on showBannerAd displays instead of loading, until destroyBannerAd clears the flag.
  _isBannerAvailable = true;
  log("PelmarAdsManager --> Callback: BannerAdLoadedEvent()");
}

// Requests no retry and leaves the flag as it was; if that is false, the next showBannerAd tries
// again.
void PelmarAdsManager::BannerAdLoadFailedEvent(std::optional<sdk::AdError> error) {
  log("QuendixAdsManager --> Callback: BannerAdLoadFailedEvent() error: " + text_of(error));
}

void PelmarAdsManager::BannerAdClickedEvent() {
  log("QuendixAdsManager --> Callback: BannerAdClickedEvent()");
}

void PelmarAdsManager::BannerAdScreenPresentedEvent() {
  log("QuendixAdsManager --> Callback: BannerAdScreenPresentedEvent()");
}

void PelmarAdsManager::BannerAdScreenDismissedEvent() {
  log("QuendixAdsManager --> Callback: BannerAdScreenDismissedEvent()");
}

void PelmarAdsManager::BannerAdLeftApplicationEvent() {
  log("QuendixAdsManager --> Callback: BannerAdLeftApplicationEvent()");
}

// --- interstitial events ---------------------------------------------------------------------

void PelmarAdsManager::InterstitialAdReadyEvent() {
  if (AdmobAppOpen::exists()) AdmobAppOpen::isshowingad = true;
  log("PelmarAdsManager --> Callback: InterstitialAdReadyEvent()");
}

// No retry here: the next showInterstitialAd that finds none ready requests the load.
void PelmarAdsManager::InterstitialAdLoadFailedEvent(std::optional<sdk::AdError> /*error*/) {
  log("PelmarAdsManager --> Callback: InterstitialAdLoadFailedEvent()");
}

void PelmarAdsManager::InterstitialAdShowSucceededEvent() {
  log("PelmarAdsManager --> Callback: InterstitialAdShowSucceededEvent()");
}

void PelmarAdsManager::InterstitialAdShowFailedEvent(std::optional<sdk::AdError> error) {
  log("PelmarAdsManager --> Callback: InterstitialAdShowFailedEvent() error: " + text_of(error));
}

void PelmarAdsManager::InterstitialAdClickedEvent() {
  log("PelmarAdsManager --> Callback: InterstitialAdClickedEvent()");
}

void PelmarAdsManager::InterstitialAdOpenedEvent() {
  log("PelmarAdsManager --> Callback: InterstitialAdOpenedEvent()");
}

void PelmarAdsManager::InterstitialAdClosedEvent() {
  log("PelmarAdsManager --> Callback: InterstitialAdClosedEvent()");
  // A shown interstitial is used up, so the next one is requested now to give it time to load
  // before showInterstitialAd is called again.
  mediation().load_interstitial();
}

// --- rewarded-video events -------------------------------------------------------------------

void PelmarAdsManager::RewardedVideoAdOpenedEvent() {
  log("PelmarAdsManager --> Callback: RewardedVideoAdOpenedEvent()");
}

// Requests nothing, in contrast to InterstitialAdClosedEvent.
void PelmarAdsManager::RewardedVideoAdClosedEvent() {
  log("PelmarAdsManager --> Callback: RewardedVideoAdClosedEvent()");
}

void PelmarAdsManager::RewardedVideoAvailabilityChangedEvent(bool available) {
  if (AdmobAppOpen::exists()) AdmobAppOpen::isshowingad = true;
  // The std::string around the literal is needed: the conditional yields a plain C string, and +
  // cannot join two of those.
  log(std::string("PelmarAdsManager --> Callback: RewardedVideoAvailabilityChangedEvent() "
                  "available:") +
      (available ? "True" : "False"));
}

void PelmarAdsManager::RewardedVideoAdStartedEvent() {
  log("PelmarAdsManager --> Callback: RewardedVideoAdStartedEvent()");
}

void PelmarAdsManager::RewardedVideoAdEndedEvent() {
  log("PelmarAdsManager --> Callback: RewardedVideoAdEndedEvent()");
}

void PelmarAdsManager::RewardedVideoAdRewardedEvent(std::optional<sdk::Placement> placement) {
  // Rewards are granted by the reward buttons, which listen to the SDK themselves.
  log("PelmarAdsManager --> Callback: RewardedVideoAdRewardedEvent() placement: " +
      text_of(placement));
}

void PelmarAdsManager::RewardedVideoAdShowFailedEvent(std::optional<sdk::AdError> error) {
  log("PelmarAdsManager --> Callback: RewardedVideoAdShowFailedEvent() error: " + text_of(error));
}
