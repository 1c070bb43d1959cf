/*
 * Simulates an ad SDK on the main thread: requests are recorded as pending entries, answered later
 * by timer or by steering, and reported through callbacks that run on a separate thread. A request
 * gets an id and waits in a list; a delayed call finds it there by that id, removes it and queues
 * its callback in the outbox, which the tick hands to the callback thread. The ad objects keep
 * almost no logic of their own and forward to the sandbox through an owner pointer that the
 * sandbox clears when it is destroyed. Full-screen events take the same route, and their handlers
 * are looked up only when the event comes due. Pending lists, ad states and the showing slot have
 * no lock, so they must be touched on the creating thread only.
 */
#include "sdk/sandbox_app_ads.h"

#include <algorithm>
#include <cmath>

#include "sdk/steer_args.h"

namespace sdk {

namespace {

// Run before a new ad is added, so these lists do not grow with ads the game has already released.
template <class T>
void prune(std::vector<std::weak_ptr<T>>& v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](const auto& w) { return w.expired(); }), v.end());
}

// Texts and icons vary from ad to ad so the front-end visibly shows a new one.
constexpr std::string_view kHeadlines[] = {"Desert Jump Challenge", "Midnight Drift Club",
                                           "Loop the Loop Racing"};
constexpr std::string_view kAdvertisers[] = {"Sandbox Games", "Sandbox Motors", "Sandbox Studio"};
constexpr std::string_view kCallsToAction[] = {"Install", "Play now", "Learn more"};

// Serials count from 1 and wrap around the list: with three entries, serial 1 gives entry 0,
// serial 3 gives entry 2 and serial 4 starts again at entry 0.
template <std::size_t N>
std::string pick(const std::string_view (&list)[N], int serial) {
  return std::string(list[static_cast<std::size_t>(serial - 1) % N]);
}

// A rounded tile in a hue of its own with a light ring: enough to see which ad is drawn.
AdImage make_icon(int serial) {
  constexpr int n = SandboxAppAds::kIconSize;
  AdImage img{n, n, std::vector<std::uint8_t>(static_cast<std::size_t>(n * n * 4))};
  // Steps of 0.37 of the colour circle keep neighbouring serials far apart. Serial 1 gives 0.37 *
  // 6 = 2.22 on a wheel of six sectors, serial 2 gives 0.74 * 6 = 4.44.
  const float hue = std::fmod(0.37f * static_cast<float>(serial), 1.f) * 6.f;
  // One channel of a fully saturated colour, from its offset on the wheel. For hue 2.22 red has k
  // = 1.22 and gives 0, green has k = 5.22 and gives 1, blue has k = 3.22 and gives 0.22: a green
  // tile.
  auto channel = [hue](float offset) {
    const float k = std::fmod(offset + hue, 6.f);
    return 1.f - std::clamp(std::min(k, 4.f - k), 0.f, 1.f);
  };
  const float base[3] = {channel(5.f), channel(3.f), channel(1.f)};
  // The centre lies between pixels, 31.5 for a 64-pixel icon, so the drawing is symmetric.
  const float c = (n - 1) / 2.f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = static_cast<float>(x) - c, dy = static_cast<float>(y) - c;
      const float r = std::sqrt(dx * dx + dy * dy) / c;
      // Brightness falls from 1.0 in the top row to about 0.56 in the bottom one, which keeps the
      // product with base within 0 to 1 for the byte conversion.
      const float shade = 0.55f + 0.45f * (1.f - static_cast<float>(y) / n);
      const bool ring = r > 0.45f && r < 0.62f;
      // Corners cut on a squircle, so the tile reads as an icon.
      const bool inside = std::pow(std::abs(dx) / c, 4.f) + std::pow(std::abs(dy) / c, 4.f) <= 1.f;
      std::uint8_t* p = &img.rgba[static_cast<std::size_t>((y * n + x) * 4)];
      for (int i = 0; i < 3; ++i)
        p[i] = static_cast<std::uint8_t>(255.f * (ring ? 0.95f : base[i] * shade));
      // Only alpha cuts the shape; pixels outside it still carry colour. In a corner both terms
      // are 1, the sum 2 exceeds 1 and the pixel is transparent.
      p[3] = inside ? 255 : 0;
    }
  return img;
}

std::optional<NativePart> part_from_name(std::string_view name) {
  for (NativePart p : kNativeParts)
    if (native_part_name(p) == name) return p;
  return std::nullopt;
}

}  // namespace

// --- steering record -------------------------------------------------------------------------

long AppAdsSteering::app_open_calls(std::string_view call) const {
  // The counts cover calls that passed the main-thread check; ignored calls from other threads are
  // not in them.
  if (call == "init") return counts.init;
  if (call == "load") return counts.load;
  if (call == "show") return counts.show;
  return -1;
}

long AppAdsSteering::native_calls(std::string_view call) const {
  if (call == "load") return counts.native_load;
  if (call == "register") return counts.native_register;
  if (call == "destroy") return counts.native_destroy;
  return -1;
}

// --- ad objects: forward to the sandbox while it lives, on the main thread only -------------

void SandboxAppOpenAd::set_events(FullScreenEvents events) {
  // Replaces the whole set of handlers. Because emit reads them when an event comes due, handlers
  // set after show() but before the next tick still get its events.
  if (owner_ && owner_->on_main_thread()) events_ = std::move(events);
}

// Once the sandbox is gone this does nothing at all: no failure event follows, since nobody is
// left to deliver it.
void SandboxAppOpenAd::show() {
  if (owner_ && owner_->on_main_thread()) owner_->show_app_open(*this);
}

void SandboxAppOpenAd::destroy() {
  if (owner_ && owner_->on_main_thread()) owner_->destroy_app_open(*this);
}

SandboxNativeAd::SandboxNativeAd(SandboxAppAds* owner, std::string unit_id, int serial)
    : owner_(owner),
      unit_id_(std::move(unit_id)),
      headline_(pick(kHeadlines, serial)),
      advertiser_(pick(kAdvertisers, serial)),
      call_to_action_(pick(kCallsToAction, serial)),
      icon_(make_icon(serial)) {}

// The checks run left to right, so a call without an owner or from another thread returns false
// before it is counted as a registration or reaches the views.
bool SandboxNativeAd::register_part(NativePart part, engine::Handle<engine::GameObject> view) {
  return owner_ && owner_->on_main_thread() && owner_->register_native(*this, part, view);
}

void SandboxNativeAd::destroy() {
  if (owner_ && owner_->on_main_thread()) owner_->destroy_native(*this);
}

// --- the sandbox -----------------------------------------------------------------------------

SandboxAppAds::SandboxAppAds(SandboxHost host, AppAdsSteering& steering)
    : host_(std::move(host)),
      steering_(steering),
      main_thread_(std::this_thread::get_id()),
      calls_(host_.now),
      worker_(std::make_unique<CallbackThread>()) {}

// The game may hold ads longer than the sandbox lives. Clearing their owner turns later calls on
// them into no-ops instead of uses of a dangling pointer.
SandboxAppAds::~SandboxAppAds() {
  // The callback thread first: afterwards nothing else can read the ads' owner pointers.
  worker_.reset();
  for (auto& w : app_open_ads_)
    if (auto ad = w.lock()) ad->owner_ = nullptr;
  for (auto& w : native_ads_)
    if (auto ad = w.lock()) ad->owner_ = nullptr;
}

void SandboxAppAds::log(const std::string& text) const {
  if (host_.log) host_.log("SandboxAppAds --> " + text);
}

// Not a plain query: a false answer also adds to the ignored-call count. Callers test the owner
// first, as the counter lives in the sandbox.
bool SandboxAppAds::on_main_thread() {
  if (std::this_thread::get_id() == main_thread_) return true;
  // Relaxed order is enough because the number is only reported and no other data is published
  // through it.
  off_thread_calls_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

void SandboxAppAds::tick() {
  if (!on_main_thread()) return;
  // The order matters: due calls fill the outbox, the worker then runs it, and only afterwards is
  // the counter read, so calls made by this frame's callbacks are reported in this same frame.
  calls_.tick();
  worker_->run(outbox_);
  if (const long n = off_thread_calls_.exchange(0, std::memory_order_relaxed); n > 0)
    log("ignored " + std::to_string(n) +
        " call(s) made on the callback thread; call the SDK on the main thread");
}

template <class Member, class... Args>
void SandboxAppAds::emit(const std::shared_ptr<SandboxAppOpenAd>& ad, Member member,
                         const Args&... args) {
  // Tested when the event comes due, not when it was scheduled, so destroying an ad also silences
  // events already waiting in the delayed calls.
  if (ad->state_ == SandboxAppOpenAd::State::Destroyed) return;
  // The handler is copied here, on the main thread, and runs on the callback thread.
  if (auto f = ad->events_.*member) deliver([f = std::move(f), args...] { f(args...); });
}

// --- initialisation --------------------------------------------------------------------------

void SandboxAppAds::initialize(std::function<void()> done) {
  if (!on_main_thread()) return;
  ++steering_.counts.init;
  const std::uint64_t id = ++next_id_;
  // With auto-complete off and no earlier initialisation, the entry stays here until complete_init
  // schedules its answer.
  pending_inits_.push_back({id, std::move(done)});
  log("initialize");
  // Once initialised, a further call is answered at once (on the next tick).
  if (initialised_ || steering_.auto_complete)
    calls_.add(initialised_ ? 0.0 : kInitSeconds, [this, id] { finish_init(id); });
}

// Several calls can be pending at once. The first to finish sets the flag and logs; the others
// still get their own callback.
void SandboxAppAds::finish_init(std::uint64_t id) {
  auto it = std::find_if(pending_inits_.begin(), pending_inits_.end(),
                         [id](const PendingInit& p) { return p.id == id; });
  if (it == pending_inits_.end()) return;  // answered by steering already
  // Moved out before the erase, which destroys the entry.
  auto done = std::move(it->done);
  pending_inits_.erase(it);
  if (!initialised_) log("initialisation complete");
  initialised_ = true;
  if (done) deliver(std::move(done));
}

bool SandboxAppAds::complete_init(std::string& error) {
  if (pending_inits_.empty()) {
    error = "no initialisation pending";
    return false;
  }
  // Answers every pending call, not just the oldest. Entries stay listed until the tick, so a
  // repeated command only schedules extra calls that find their id gone.
  for (const PendingInit& p : pending_inits_)
    calls_.add(0.0, [this, id = p.id] { finish_init(id); });
  return true;
}

// --- app-open ads ----------------------------------------------------------------------------

void SandboxAppAds::load_app_open(const std::string& unit_id, ScreenOrientation orientation,
                                  AppOpenLoadCallbacks callbacks) {
  if (!on_main_thread()) return;
  ++steering_.counts.load;
  // A record of what was asked, kept apart from the pending list and never shortened here.
  app_open_requests_.emplace_back(unit_id, orientation);
  const std::uint64_t id = ++next_id_;
  pending_app_open_.push_back({id, unit_id, std::move(callbacks)});
  log("app-open load " + unit_id + " (" + std::string(orientation_name(orientation)) + ")");
  if (steering_.auto_complete)
    calls_.add(kAppOpenLoadSeconds, [this, id] { finish_app_open(id, true, {}, false); });
}

// The steered argument says who is answering and must match the entry. If a load was steered but
// its timer comes due first, the timer passes false against true and leaves the entry for the
// steered call; if it comes later, the entry is gone.
void SandboxAppAds::finish_app_open(std::uint64_t id, bool ok, const std::string& message,
                                    bool steered) {
  auto it = std::find_if(pending_app_open_.begin(), pending_app_open_.end(),
                         [id](const PendingAppOpen& p) { return p.id == id; });
  if (it == pending_app_open_.end() || it->steered != steered) return;  // the steered answer wins
  // The entry is taken out whole, since the iterator is invalid after the erase.
  PendingAppOpen load = std::move(*it);
  pending_app_open_.erase(it);
  if (!ok) {
    const AppAdError err{kLoadFailCode, message};
    log("app-open load failed: " + err.to_string());
    if (auto f = std::move(load.callbacks.failed)) deliver([f = std::move(f), err] { f(err); });
    return;
  }
  // The ad must be owned by a shared pointer, because show_app_open calls shared_from_this. The
  // sandbox keeps only a weak reference here, so without a loaded callback the ad is freed on
  // return.
  auto ad = std::make_shared<SandboxAppOpenAd>(this, load.unit_id);
  prune(app_open_ads_);
  app_open_ads_.push_back(ad);
  log("app-open ad loaded " + load.unit_id);
  if (auto f = std::move(load.callbacks.loaded))
    deliver([f = std::move(f), ad = std::shared_ptr<AppOpenAd>(ad)] { f(ad); });
}

bool SandboxAppAds::complete_app_open_load(bool ok, const std::string& message,
                                           std::string& error) {
  // The oldest load not yet answered by steering.
  for (PendingAppOpen& p : pending_app_open_) {
    if (p.steered) continue;
    // Marking the entry lets a second command in the same frame reach the next load: with loads 4
    // and 5 pending, the first command takes 4 and the second takes 5.
    p.steered = true;
    // Captures the id rather than the entry, whose address changes as the vector grows or shrinks.
    calls_.add(0.0, [this, id = p.id, ok, message] { finish_app_open(id, ok, message, true); });
    return true;
  }
  error = "no app-open load pending";
  return false;
}

// Checks run from the ad's own state to the outside conditions, and the first that applies gives
// the error. Failures are reported through the failed_to_present event, never to the caller
// directly. An ad refused because another is showing stays Loaded and can be shown later.
void SandboxAppAds::show_app_open(SandboxAppOpenAd& ad) {
  ++steering_.counts.show;
  // Held by the delayed calls, so the ad survives until its events are emitted even if the game
  // drops it right after show().
  auto self = ad.shared_from_this();
  std::optional<AppAdError> err;
  if (ad.state_ == SandboxAppOpenAd::State::Destroyed)
    err = kDestroyed;
  else if (ad.state_ != SandboxAppOpenAd::State::Loaded)
    err = kAlreadyShown;
  else if (showing_)
    err = kAnotherShowing;
  else if (steering_.present_fail) {
    // Reached only when the show would otherwise succeed, so a show refused for another reason
    // leaves the steered failure armed for a later one. The message is copied before the reset
    // clears it.
    err = AppAdError{kPresentFailCode, *steering_.present_fail};
    steering_.present_fail.reset();
    ad.state_ = SandboxAppOpenAd::State::Used;  // a real ad that failed to present is spent
  }
  if (err) {
    log("app-open show failed: " + err->to_string());
    calls_.add(0.0,
               [this, self, e = *err] { emit(self, &FullScreenEvents::failed_to_present, e); });
    return;
  }
  ad.state_ = SandboxAppOpenAd::State::Showing;
  // This strong reference keeps the ad alive while it is on screen.
  showing_ = self;
  log("app-open ad showing " + ad.unit_id_);
  calls_.add(0.0, [this, self] {
    emit(self, &FullScreenEvents::presented);
    emit(self, &FullScreenEvents::impression);
    emit(self, &FullScreenEvents::paid, kPaidValue);
  });
}

bool SandboxAppAds::close_app_open(std::string& error) {
  if (!showing_) {
    error = "no app-open ad showing";
    return false;
  }
  // Moving empties the slot at once, so another ad can be shown before the dismissed event has
  // gone out.
  auto ad = std::move(showing_);
  ad->state_ = SandboxAppOpenAd::State::Used;
  log("app-open ad dismissed");
  calls_.add(0.0, [this, ad] { emit(ad, &FullScreenEvents::dismissed); });
  return true;
}

bool SandboxAppAds::click_app_open(std::string& error) {
  if (!showing_) {
    error = "no app-open ad showing";
    return false;
  }
  // A click leaves the ad on screen and changes no state, so it can be repeated.
  calls_.add(0.0, [this, ad = showing_] { emit(ad, &FullScreenEvents::clicked); });
  return true;
}

void SandboxAppAds::destroy_app_open(SandboxAppOpenAd& ad) {
  // The state is set before the slot is released, because that release may drop the last reference
  // to the ad.
  ad.state_ = SandboxAppOpenAd::State::Destroyed;
  // Destroyed on screen: it goes without a dismissed event; events not yet delivered drop.
  if (showing_.get() == &ad) showing_.reset();
}

// --- native ads ------------------------------------------------------------------------------

void SandboxAppAds::load_native(const std::string& unit_id, NativeLoadCallbacks callbacks) {
  if (!on_main_thread()) return;
  ++steering_.counts.native_load;
  native_requests_.push_back(unit_id);
  const std::uint64_t id = ++next_id_;
  pending_native_.push_back({id, unit_id, std::move(callbacks)});
  log("native load " + unit_id);
  if (steering_.auto_complete)
    calls_.add(kNativeLoadSeconds, [this, id] { finish_native(id, true, {}, false); });
}

// Follows the same rule as app-open loads: the answer counts only if its steered flag matches the
// entry's.
void SandboxAppAds::finish_native(std::uint64_t id, bool ok, const std::string& message,
                                  bool steered) {
  auto it = std::find_if(pending_native_.begin(), pending_native_.end(),
                         [id](const PendingNative& p) { return p.id == id; });
  if (it == pending_native_.end() || it->steered != steered) return;
  PendingNative load = std::move(*it);
  pending_native_.erase(it);
  if (!ok) {
    const AppAdError err{kLoadFailCode, message};
    log("native load failed: " + err.to_string());
    if (auto f = std::move(load.callbacks.failed)) deliver([f = std::move(f), err] { f(err); });
    return;
  }
  // The serial advances on success only, so failed loads do not skip a headline or icon.
  auto ad = std::make_shared<SandboxNativeAd>(this, load.unit_id, ++native_serial_);
  prune(native_ads_);
  native_ads_.push_back(ad);
  // A strong reference: the latest native ad lives until the next one loads, even if the game has
  // let it go.
  last_native_ = ad;
  log("native ad loaded " + load.unit_id + ": " + ad->headline());
  if (auto f = std::move(load.callbacks.loaded))
    deliver([f = std::move(f), ad = std::shared_ptr<NativeAd>(ad)] { f(ad); });
}

bool SandboxAppAds::complete_native_load(bool ok, const std::string& message, std::string& error) {
  for (PendingNative& p : pending_native_) {
    if (p.steered) continue;
    p.steered = true;
    calls_.add(0.0, [this, id = p.id, ok, message] { finish_native(id, ok, message, true); });
    return true;
  }
  error = "no native load pending";
  return false;
}

// Refused attempts are counted too, and they leave any object registered earlier for that part in
// place. An accepted one replaces it.
bool SandboxAppAds::register_native(SandboxNativeAd& ad, NativePart part,
                                    engine::Handle<engine::GameObject> view) {
  ++steering_.counts.native_register;
  const std::string name(native_part_name(part));
  const char* refusal = ad.destroyed_                                       ? "ad destroyed"
                        : steering_.refused[static_cast<std::size_t>(part)] ? "refused"
                        : !view                                             ? "no object"
                                                                            : nullptr;
  if (refusal) {
    log("native register " + name + " " + refusal);
    return false;
  }
  ad.views_[static_cast<std::size_t>(part)] = view;
  return true;
}

// Repeated calls are counted each time but logged once. Registered views are kept, so they can
// still be read afterwards.
void SandboxAppAds::destroy_native(SandboxNativeAd& ad) {
  ++steering_.counts.native_destroy;
  if (!ad.destroyed_) log("native ad destroyed");
  ad.destroyed_ = true;
}

// --- steering commands -----------------------------------------------------------------------

bool SandboxAppAds::steer_app_open(std::string_view event, const std::vector<std::string>& args,
                                   std::string& error) {
  std::string msg;
  // Affects later requests only: switching it on starts no timer for those already waiting, and
  // switching it off cancels none that run.
  if (event == "auto") return steer_args::on_off(args, steering_.auto_complete, error);
  // Arguments are checked first, so a malformed command changes nothing.
  if (event == "init-done") return steer_args::none(args, error) && complete_init(error);
  if (event == "load-ok")
    return steer_args::none(args, error) && complete_app_open_load(true, {}, error);
  if (event == "load-fail")
    return steer_args::message(args, msg, error) && complete_app_open_load(false, msg, error);
  if (event == "close") return steer_args::none(args, error) && close_app_open(error);
  if (event == "click") return steer_args::none(args, error) && click_app_open(error);
  if (event == "present-fail") {
    if (!steer_args::message(args, msg, error)) return false;
    // Stays armed until a show uses it up; a second command before that replaces the message.
    steering_.present_fail = msg;
    return true;
  }
  error = "unknown appopen event '" + std::string(event) + "'";
  return false;
}

bool SandboxAppAds::steer_native(std::string_view event, const std::vector<std::string>& args,
                                 std::string& error) {
  std::string msg;
  if (event == "load-ok")
    return steer_args::none(args, error) && complete_native_load(true, {}, error);
  if (event == "load-fail")
    return steer_args::message(args, msg, error) && complete_native_load(false, msg, error);
  if (event == "refuse" || event == "accept") {
    // A wrong number of arguments and an unknown part name both end as an empty result and share
    // one error.
    const auto part = args.size() == 1 ? part_from_name(args[0]) : std::nullopt;
    if (!part) {
      error = "expected headline, icon, advertiser or cta";
      return false;
    }
    // Applies to later registrations; an object already accepted for the part stays registered.
    steering_.refused[static_cast<std::size_t>(*part)] = event == "refuse";
    return true;
  }
  error = "unknown native event '" + std::string(event) + "'";
  return false;
}

}  // namespace sdk
