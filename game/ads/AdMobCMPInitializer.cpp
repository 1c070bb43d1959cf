/*
 * Runs the consent exchange as a chain of callbacks. Start sends the update request, its answer
 * reaches consent_info_updated, and only an answer without an error goes on to the form, whose end
 * reaches form_dismissed. Each callback holds a Handle rather than `this`, so an answer that
 * arrives after the component is gone is dropped.
 */
#include "game/ads/AdMobCMPInitializer.h"

#include "engine/engine.h"
#include "game/state/settings.h"
#include "sdk/services.h"

AdMobCMPInitializer::AdMobCMPInitializer()
    : testDeviceHashedId(game::settings().consent_test_device_id) {}

void AdMobCMPInitializer::Start() {
  // Debug settings go with every request; no build switches them off.
  sdk::ConsentRequestParameters parameters;
  parameters.tag_for_under_age_of_consent = false;
  parameters.debug_settings.geography = sdk::DebugGeography::Eea;
  // Read here rather than in the constructor, so an id the scene sets before Start is the one
  // sent.
  parameters.debug_settings.test_device_hashed_ids = {testDeviceHashedId};
  engine::Handle<AdMobCMPInitializer> self(this);
  sdk::services(engine()).consent.update_consent_info(
      parameters, [self](std::optional<sdk::ConsentError> error) {
        if (AdMobCMPInitializer* p = self.get()) p->consent_info_updated(std::move(error));
      });
}

void AdMobCMPInitializer::consent_info_updated(std::optional<sdk::ConsentError> error) {
  if (error) {
    // Not retried; the game and its ads go on without consent information.
    engine().log().error(error->to_string());
    return;
  }
  engine::Handle<AdMobCMPInitializer> self(this);
  sdk::services(engine()).consent.load_and_show_form_if_required(
      [self](std::optional<sdk::ConsentError> error) {
        if (AdMobCMPInitializer* p = self.get()) p->form_dismissed(std::move(error));
      });
}

void AdMobCMPInitializer::form_dismissed(std::optional<sdk::ConsentError> error) {
  engine::Log& log = engine().log();
  log.info("consentofadmobmain");
  // The line above is logged either way; an error here adds a second info line.
  if (error) log.info("consentofadmob" + error->to_string());
}
