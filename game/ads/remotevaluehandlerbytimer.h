// Timed interstitials on the remotely configured interval: counts game time down while no
// watched panel is open, then shows the loading-ad overlay for 2 s and the interstitial.
#pragma once

#include <array>
#include <cstddef>

#include "engine/behaviour.h"

class remotevaluehandlerbytimer final : public engine::Behaviour {
 public:
  static constexpr std::size_t kWatched = 5;
  /// The remote key holding the interval, in whole seconds.
  static constexpr const char* kCountdownKey = "TLX572_interstitial_countdown";

  /// Seconds of game time left before the next timed interstitial.
  float timeRemaining = 0.f;
  /// Armed. Stored false by the scene author, the timer stops after its first countdown.
  bool interCalled = true;
  /// The loading-ad overlay shown during the delay before the interstitial.
  engine::Handle<engine::GameObject> AdLoading;
  /// While any of these is active in the hierarchy the timer neither counts nor fires. An
  /// entry left unset (or whose object is gone) counts as inactive.
  std::array<engine::Handle<engine::GameObject>, kWatched> objectsToCkeck;

  /// Waits `delay` s of game time, hides AdLoading, then asks the mediation facade for the
  /// interstitial (nothing when the facade is gone by then).
  engine::Task ShowInterstitialAfterDelay(float delay);

  void Start() override;
  void Update() override;

 private:
  bool watched_object_active() const;
  float remote_interval() const;
  bool interval_known() const;
  bool waiting_for_interval_ = false;  ///< the key had no value yet at start
};
