// The second ad SDK as the game sees it: initialisation, app-open ads and native ads.
//
// Unlike the mediation SDK, this one may run every callback below on a thread of its own. A
// callback should only store what it was given (atomically, or by posting it to the engine's
// main-thread queue); calls into the SDK and its ad objects belong on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace sdk {

/// A load or presentation error of this SDK.
struct AppAdError {
  int code = 0;
  std::string message;
  std::string to_string() const;  ///< "code: message"
};

enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight };
std::string_view orientation_name(ScreenOrientation orientation);  ///< "landscape-left", ...

/// What an impression earned, in millionths of the currency unit.
struct AdValue {
  std::int64_t micros = 0;
  std::string currency_code;
};

/// Events of an ad shown full screen. Any may be empty.
struct FullScreenEvents {
  std::function<void()> presented;  ///< the ad is on screen ("opened")
  std::function<void(const AppAdError&)> failed_to_present;
  std::function<void()> dismissed;  ///< the player closed it
  std::function<void()> impression;
  std::function<void()> clicked;
  std::function<void(const AdValue&)> paid;
};

/// A loaded app-open ad. It can be shown once; the SDK owns it, the game holds a reference
/// (calls on it after the SDK has gone do nothing).
class AppOpenAd {
 public:
  virtual ~AppOpenAd() = default;
  virtual const std::string& unit_id() const = 0;
  /// Sets the handlers the next show reports to (replacing any set before).
  virtual void set_events(FullScreenEvents events) = 0;
  virtual void show() = 0;
  virtual void destroy() = 0;
};

struct AppOpenLoadCallbacks {
  std::function<void(std::shared_ptr<AppOpenAd>)> loaded;
  std::function<void(const AppAdError&)> failed;
};

/// A small picture the renderer can upload as a texture: rows top first, 4 bytes a pixel.
struct AdImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

/// The parts of a native ad the game lays out and registers.
enum class NativePart { Headline, Icon, Advertiser, CallToAction };
inline constexpr std::array<NativePart, 4> kNativeParts = {
    NativePart::Headline, NativePart::Icon, NativePart::Advertiser, NativePart::CallToAction};
std::string_view native_part_name(NativePart part);  ///< "headline", "icon", "advertiser", "cta"

/// A loaded native ad. Its texts and icon never change, so they may be read on any thread.
class NativeAd {
 public:
  virtual ~NativeAd() = default;
  virtual const std::string& headline() const = 0;
  virtual const std::string& advertiser() const = 0;
  virtual const std::string& call_to_action() const = 0;
  virtual const AdImage& icon() const = 0;
  /// Tells the SDK which scene object shows a part (for its impression and click tracking);
  /// true when the SDK accepted it.
  virtual bool register_part(NativePart part, engine::Handle<engine::GameObject> view) = 0;
  /// Releases the ad; it accepts no registrations afterwards.
  virtual void destroy() = 0;

  bool register_headline(engine::Handle<engine::GameObject> v) {
    return register_part(NativePart::Headline, v);
  }
  bool register_icon(engine::Handle<engine::GameObject> v) {
    return register_part(NativePart::Icon, v);
  }
  bool register_advertiser(engine::Handle<engine::GameObject> v) {
    return register_part(NativePart::Advertiser, v);
  }
  bool register_cta(engine::Handle<engine::GameObject> v) {
    return register_part(NativePart::CallToAction, v);
  }
};

struct NativeLoadCallbacks {
  std::function<void(std::shared_ptr<NativeAd>)> loaded;
  std::function<void(const AppAdError&)> failed;
};

class AppAdsSdk {
 public:
  virtual ~AppAdsSdk() = default;
  /// `done` runs once when initialisation is over (each call gets its own answer).
  virtual void initialize(std::function<void()> done) = 0;
  /// Loads one app-open ad with the SDK's default request; one of the callbacks runs once.
  virtual void load_app_open(const std::string& unit_id, ScreenOrientation orientation,
                             AppOpenLoadCallbacks callbacks) = 0;
  /// One native ad loader for `unit_id`, loading with the default request; one of the
  /// callbacks runs once. Loads already in flight go on.
  virtual void load_native(const std::string& unit_id, NativeLoadCallbacks callbacks) = 0;
};

/// No second ad SDK in this build. Initialisation never reports (whatever waits for it stays
/// idle, as with an SDK that never finishes); every load fails at once, inside the call, with
/// kUnavailable, so a caller that counts loads in flight is not left waiting.
class NullAppAds final : public AppAdsSdk {
 public:
  static inline const AppAdError kUnavailable{0, "No ad SDK in this build"};

  void initialize(std::function<void()>) override {}
  void load_app_open(const std::string&, ScreenOrientation, AppOpenLoadCallbacks c) override {
    if (c.failed) c.failed(kUnavailable);
  }
  void load_native(const std::string&, NativeLoadCallbacks c) override {
    if (c.failed) c.failed(kUnavailable);
  }
};

}  // namespace sdk
