// The second ad SDK in test mode. Every callback runs on the sandbox's own callback thread.
//
// tick() (main thread, once per frame) decides by the host's clock which answers are due,
// hands them to the callback thread and returns when they have run: what a frame delivers
// depends only on the main thread's clock, so scenarios replay frame for frame, while the
// callbacks really run elsewhere (see CallbackThread for what ThreadSanitizer then sees).
//
// With auto-complete on (the default) initialisation and loads finish by themselves within a
// second and always succeed; with it off they wait for steering. A shown app-open ad stays on
// screen until close_app_open() (the player's close button or `sdk appopen close`).
// Calls made on any other thread than the one that created the sandbox (a callback calling
// back in) are ignored and reported in the log at the end of the tick.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "sdk/app_ads.h"
#include "sdk/callback_thread.h"
#include "sdk/sandbox_clock.h"

namespace sdk {

/// What steering set and what the SDK was asked; the owner keeps it across relaunches.
struct AppAdsSteering {
  bool auto_complete = true;
  /// The next show fails to present with this message.
  std::optional<std::string> present_fail;
  /// Native parts whose registration is refused, by NativePart.
  std::array<bool, kNativeParts.size()> refused{};

  struct Counts {
    long init = 0, load = 0, show = 0;                              // app-open
    long native_load = 0, native_register = 0, native_destroy = 0;  // native
  } counts;

  /// "init", "load", "show"; -1 for any other name.
  long app_open_calls(std::string_view call) const;
  /// "load", "register", "destroy"; -1 for any other name.
  long native_calls(std::string_view call) const;
};

class SandboxAppAds;

class SandboxAppOpenAd final : public AppOpenAd,
                               public std::enable_shared_from_this<SandboxAppOpenAd> {
 public:
  enum class State { Loaded, Showing, Used, Destroyed };

  SandboxAppOpenAd(SandboxAppAds* owner, std::string unit_id)
      : owner_(owner), unit_id_(std::move(unit_id)) {}
  const std::string& unit_id() const override { return unit_id_; }
  void set_events(FullScreenEvents events) override;
  void show() override;
  void destroy() override;
  State state() const { return state_; }  ///< main thread

 private:
  friend class SandboxAppAds;
  SandboxAppAds* owner_;  // cleared when the sandbox goes
  const std::string unit_id_;
  FullScreenEvents events_;
  State state_ = State::Loaded;
};

class SandboxNativeAd final : public NativeAd,
                              public std::enable_shared_from_this<SandboxNativeAd> {
 public:
  SandboxNativeAd(SandboxAppAds* owner, std::string unit_id, int serial);
  const std::string& headline() const override { return headline_; }
  const std::string& advertiser() const override { return advertiser_; }
  const std::string& call_to_action() const override { return call_to_action_; }
  const AdImage& icon() const override { return icon_; }
  bool register_part(NativePart part, engine::Handle<engine::GameObject> view) override;
  void destroy() override;

  // Main thread: what the front-end and tests look at.
  const std::string& unit_id() const { return unit_id_; }
  bool destroyed() const { return destroyed_; }
  /// The object registered for a part; empty when none was accepted.
  engine::Handle<engine::GameObject> registered(NativePart part) const {
    return views_[static_cast<std::size_t>(part)];
  }

 private:
  friend class SandboxAppAds;
  SandboxAppAds* owner_;
  const std::string unit_id_;
  const std::string headline_, advertiser_, call_to_action_;
  const AdImage icon_;
  std::array<engine::Handle<engine::GameObject>, kNativeParts.size()> views_{};
  bool destroyed_ = false;
};

class SandboxAppAds final : public AppAdsSdk {
 public:
  static constexpr double kInitSeconds = 0.5;
  static constexpr double kAppOpenLoadSeconds = 0.8;
  static constexpr double kNativeLoadSeconds = 0.6;
  static constexpr int kIconSize = 64;
  /// Load failures given by steering, and the ways a show can fail.
  static constexpr int kLoadFailCode = 3;
  static inline const AppAdError kAlreadyShown{1, "The ad has already been shown"};
  static inline const AppAdError kAnotherShowing{2, "Another full-screen ad is showing"};
  static inline const AppAdError kDestroyed{3, "The ad has been destroyed"};
  static constexpr int kPresentFailCode = 0;
  /// Reported by the paid event of every shown app-open ad.
  static inline const AdValue kPaidValue{1500, "USD"};

  SandboxAppAds(SandboxHost host, AppAdsSteering& steering);
  ~SandboxAppAds() override;
  SandboxAppAds(const SandboxAppAds&) = delete;
  SandboxAppAds& operator=(const SandboxAppAds&) = delete;

  void initialize(std::function<void()> done) override;
  void load_app_open(const std::string& unit_id, ScreenOrientation orientation,
                     AppOpenLoadCallbacks callbacks) override;
  void load_native(const std::string& unit_id, NativeLoadCallbacks callbacks) override;

  /// Delivers what is due on the callback thread and waits for it (once per frame, main
  /// thread).
  void tick();
  std::thread::id callback_thread_id() const { return worker_->id(); }

  // --- what the desktop front-end draws and tests look at (main thread) ---------------------
  bool initialised() const { return initialised_; }
  bool app_open_showing() const { return showing_ != nullptr; }
  /// The app-open ad on screen, if any.
  std::shared_ptr<const SandboxAppOpenAd> showing_app_open() const { return showing_; }
  /// The native ad that loaded last (it may have been destroyed since).
  std::shared_ptr<const SandboxNativeAd> last_native_ad() const { return last_native_; }
  const std::vector<std::pair<std::string, ScreenOrientation>>& app_open_requests() const {
    return app_open_requests_;
  }
  const std::vector<std::string>& native_requests() const { return native_requests_; }

  // --- steering: `sdk appopen EVENT ARGS` and `sdk native EVENT ARGS` ------------------------
  // false with `error` set when the event is unknown, malformed or has nothing to act on.
  bool steer_app_open(std::string_view event, const std::vector<std::string>& args,
                      std::string& error);
  bool steer_native(std::string_view event, const std::vector<std::string>& args,
                    std::string& error);
  long app_open_calls(std::string_view call) const { return steering_.app_open_calls(call); }
  long native_calls(std::string_view call) const { return steering_.native_calls(call); }

  // The same steering for code (the desktop overlay's close button, tests). Answers follow on
  // the next tick; a load answered early is not answered again by its timer.
  bool complete_init(std::string& error);
  /// Answers the oldest app-open load in flight.
  bool complete_app_open_load(bool ok, const std::string& message, std::string& error);
  bool close_app_open(std::string& error);
  bool click_app_open(std::string& error);
  /// Answers the oldest native load in flight.
  bool complete_native_load(bool ok, const std::string& message, std::string& error);

 private:
  friend class SandboxAppOpenAd;
  friend class SandboxNativeAd;

  struct PendingInit {
    std::uint64_t id;
    std::function<void()> done;
  };
  struct PendingAppOpen {
    std::uint64_t id;
    std::string unit_id;
    AppOpenLoadCallbacks callbacks;
    bool steered = false;  // answered by steering; its timer no longer counts
  };
  struct PendingNative {
    std::uint64_t id;
    std::string unit_id;
    NativeLoadCallbacks callbacks;
    bool steered = false;
  };

  void log(const std::string& text) const;
  /// True on the main thread; elsewhere counts the call as ignored.
  bool on_main_thread();
  void deliver(std::function<void()> f) { outbox_.push_back(std::move(f)); }
  template <class Member, class... Args>
  void emit(const std::shared_ptr<SandboxAppOpenAd>& ad, Member member, const Args&... args);

  void finish_init(std::uint64_t id);
  void finish_app_open(std::uint64_t id, bool ok, const std::string& message, bool steered);
  void finish_native(std::uint64_t id, bool ok, const std::string& message, bool steered);
  void show_app_open(SandboxAppOpenAd& ad);
  void destroy_app_open(SandboxAppOpenAd& ad);
  bool register_native(SandboxNativeAd& ad, NativePart part,
                       engine::Handle<engine::GameObject> view);
  void destroy_native(SandboxNativeAd& ad);

  SandboxHost host_;
  AppAdsSteering& steering_;
  const std::thread::id main_thread_;
  DelayedCalls calls_;
  std::vector<std::function<void()>> outbox_;
  std::atomic<long> off_thread_calls_{0};

  bool initialised_ = false;
  std::uint64_t next_id_ = 0;
  int native_serial_ = 0;
  std::vector<PendingInit> pending_inits_;
  std::vector<PendingAppOpen> pending_app_open_;
  std::vector<PendingNative> pending_native_;
  std::vector<std::pair<std::string, ScreenOrientation>> app_open_requests_;
  std::vector<std::string> native_requests_;

  std::vector<std::weak_ptr<SandboxAppOpenAd>> app_open_ads_;
  std::vector<std::weak_ptr<SandboxNativeAd>> native_ads_;
  std::shared_ptr<SandboxAppOpenAd> showing_;
  std::shared_ptr<SandboxNativeAd> last_native_;

  std::unique_ptr<CallbackThread> worker_;
};

}  // namespace sdk
