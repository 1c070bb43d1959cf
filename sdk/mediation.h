// The ad-mediation SDK as the game sees it, and its sandbox back-end.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace sdk {

enum class BannerSize { Smart };
/// Position values as the SDK numbers them.
enum class BannerPosition { Top = 1, Bottom = 2 };

/// An SDK error or placement; absent when the SDK passes none.
struct AdError {
  int code = 0;
  std::string description;
  std::string to_string() const;  ///< "code: description"
};
struct Placement {
  std::string name;
  std::string reward_name;
  int reward_amount = 0;
  std::string to_string() const;
};

/// Events, delivered on the main thread. Any may be empty.
struct MediationEvents {
  std::function<void()> banner_loaded;
  std::function<void(std::optional<AdError>)> banner_load_failed;
  std::function<void()> banner_clicked, banner_screen_presented, banner_screen_dismissed,
      banner_left_application;
  std::function<void()> interstitial_ready;
  std::function<void(std::optional<AdError>)> interstitial_load_failed;
  std::function<void()> interstitial_show_succeeded;
  std::function<void(std::optional<AdError>)> interstitial_show_failed;
  std::function<void()> interstitial_clicked, interstitial_opened, interstitial_closed;
  std::function<void()> rewarded_opened, rewarded_closed;
  std::function<void(bool)> rewarded_availability_changed;
  std::function<void()> rewarded_started, rewarded_ended;
  std::function<void(std::optional<Placement>)> rewarded_rewarded;
  std::function<void(std::optional<AdError>)> rewarded_show_failed;
};

class MediationSdk {
 public:
  virtual ~MediationSdk() = default;
  virtual void init(const std::string& app_key, const std::vector<std::string>& formats) = 0;
  /// Listeners are added, never replaced (several components may listen).
  virtual void add_listener(std::shared_ptr<MediationEvents> events) = 0;
  /// Stops delivering to a listener added before (components that listen only while enabled).
  virtual void remove_listener(const std::shared_ptr<MediationEvents>& events) = 0;
  virtual void load_banner(BannerSize size, BannerPosition position) = 0;
  virtual void display_banner() = 0;
  virtual void hide_banner() = 0;
  virtual void destroy_banner() = 0;
  virtual bool is_interstitial_ready() const = 0;
  virtual void load_interstitial() = 0;
  virtual void show_interstitial() = 0;
  virtual bool is_rewarded_available() const = 0;
  virtual void load_rewarded() = 0;
  virtual void show_rewarded(const std::string& placement = {}) = 0;
  virtual void on_application_pause(bool paused) = 0;
};

}  // namespace sdk
