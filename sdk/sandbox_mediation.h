// The mediation SDK in test mode: loads take real time, may go unfilled, shows open and close
// on their own, and every event reaches the listeners on a later tick (main thread).
//
// State per format:
//   banner:       none -> loading -> loaded (visible unless hidden since the request)
//   interstitial: none -> loading -> ready -> showing (load state back to none) -> closed
//   rewarded:     none -> loading -> available -> showing (load state back to none) -> closed
// A load asked for while one is in flight, or while one is ready, is answered by that one.
// With auto-complete off, loads wait for complete_*_load(); with fill off they fail with
// "1001: No fill". Calls are counted in the SandboxLedger, which outlives relaunches.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sdk/mediation.h"
#include "sdk/sandbox_clock.h"
#include "sdk/sandbox_ledger.h"

namespace sdk {

class SandboxMediation final : public MediationSdk {
 public:
  static constexpr double kBannerLoadSeconds = 0.5;
  static constexpr double kInterstitialLoadSeconds = 1.0;
  static constexpr double kRewardedLoadSeconds = 1.5;
  static constexpr double kShowSeconds = 3.0;
  static constexpr const char* kDefaultPlacement = "DefaultRewardedVideo";
  static constexpr const char* kRewardName = "coins";
  static constexpr int kRewardAmount = 1;  ///< carried by placements unless steered

  /// `ledger` (steering and call counts) must outlive the sandbox.
  SandboxMediation(SandboxHost host, SandboxLedger& ledger);

  void init(const std::string& app_key, const std::vector<std::string>& formats) override;
  void add_listener(std::shared_ptr<MediationEvents> events) override;
  void remove_listener(const std::shared_ptr<MediationEvents>& events) override;
  void load_banner(BannerSize size, BannerPosition position) override;
  void display_banner() override;
  void hide_banner() override;
  void destroy_banner() override;
  bool is_interstitial_ready() const override;
  void load_interstitial() override;
  void show_interstitial() override;
  bool is_rewarded_available() const override;
  void load_rewarded() override;
  void show_rewarded(const std::string& placement = {}) override;
  void on_application_pause(bool paused) override;

  /// Delivers what is due (once per frame, main thread).
  void tick() { calls_.tick(); }

  // --- what the desktop front-end draws and tests look at ----------------------------------
  bool banner_visible() const { return banner_visible_; }
  bool banner_loaded() const { return banner_ == LoadState::Ready; }
  bool interstitial_showing() const { return interstitial_showing_; }
  bool rewarded_showing() const { return rewarded_showing_; }
  /// Seconds until the showing video has been watched to the end (0 when none is showing).
  double rewarded_seconds_left() const;
  bool initialised() const { return initialised_; }
  const std::string& app_key() const { return app_key_; }
  const std::vector<std::string>& formats() const { return formats_; }
  const std::vector<std::pair<BannerSize, BannerPosition>>& banner_requests() const {
    return banner_requests_;
  }
  const std::vector<bool>& pause_calls() const { return pause_calls_; }
  std::size_t listener_count() const { return listeners_.size(); }

  // --- steering (tests, the scenario runner, the desktop overlay's close button) -----------
  // Each answers false with a reason when there is nothing to act on; events follow on the
  // next tick.
  bool complete_banner_load(bool filled, std::string& error);
  bool complete_interstitial_load(bool filled, std::string& error);
  bool complete_rewarded_load(bool filled, std::string& error);
  bool close_interstitial(std::string& error);
  /// Ends the showing video: with the reward (watched to the end) or closed early without.
  bool finish_rewarded(bool watched, std::string& error);

 private:
  enum class LoadState { None, Loading, Ready };

  template <class Member, class... Args>
  void emit(Member member, const Args&... args);
  void log(const std::string& text) const;
  void count(MediationCall call);
  void banner_done(unsigned gen, bool filled);
  void interstitial_done(unsigned gen, bool filled);
  void rewarded_done(unsigned gen, bool filled);
  void interstitial_close(unsigned gen);
  void rewarded_end(unsigned gen, bool watched);

  SandboxHost host_;
  SandboxLedger& ledger_;
  DelayedCalls calls_;
  std::vector<std::shared_ptr<MediationEvents>> listeners_;

  bool initialised_ = false;
  std::string app_key_;
  std::vector<std::string> formats_;
  std::vector<std::pair<BannerSize, BannerPosition>> banner_requests_;
  std::vector<bool> pause_calls_;

  // A generation per format: a destroy, an early steer or a close makes older timers stale.
  LoadState banner_ = LoadState::None;
  unsigned banner_gen_ = 0;
  bool banner_visible_ = false;
  bool banner_hidden_since_request_ = false;
  bool banner_pending_ = false;

  LoadState interstitial_ = LoadState::None;
  unsigned interstitial_gen_ = 0;
  bool interstitial_showing_ = false;
  unsigned interstitial_show_gen_ = 0;

  LoadState rewarded_ = LoadState::None;
  unsigned rewarded_gen_ = 0;
  bool rewarded_showing_ = false;
  unsigned rewarded_show_gen_ = 0;
  double rewarded_ends_at_ = 0.0;
  std::string rewarded_placement_;
};

}  // namespace sdk
