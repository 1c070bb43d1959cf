// Asks the consent SDK to refresh the consent information when it starts and, unless that
// fails, to show the consent form if the SDK says one is required. Fire and forget: nothing
// waits for it or reads its outcome, and ads start independently of it.
#pragma once

#include <optional>
#include <string>

#include "engine/behaviour.h"
#include "sdk/consent.h"

class AdMobCMPInitializer final : public engine::Behaviour {
 public:
  /// The hashed id of the test device in every request's debug settings (the build's setting
  /// unless the scene sets another).
  std::string testDeviceHashedId;

  AdMobCMPInitializer();

  void Start() override;

 private:
  void consent_info_updated(std::optional<sdk::ConsentError> error);
  void form_dismissed(std::optional<sdk::ConsentError> error);
};
