/*
 * Turns clicks on this object's button into showing or hiding the native ad. Start adds the click
 * listener, and each click looks up NativeAds and AdsManager again, so either may be absent.
 */
#include "game/ads/ButtonOnClickInteractWithNativeAds.h"

#include "engine/engine.h"
#include "game/ads/AdsManager.h"
#include "game/ads/NativeAds.h"

void ButtonOnClickInteractWithNativeAds::Start() {
  button = game_object().get_component<engine::Button>();
  if (engine::Button* b = button.get()) {
    // The listener holds a handle, so a click after this component is gone does nothing.
    engine::Handle<ButtonOnClickInteractWithNativeAds> self(this);
    b->on_click.push_back([self] {
      if (ButtonOnClickInteractWithNativeAds* p = self.get()) p->InteractWithNativeAd();
    });
  }
}

namespace {
void set_active(const engine::Handle<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.get()) o->set_active(active);
}
}  // namespace

void ButtonOnClickInteractWithNativeAds::InteractWithNativeAd() {
  // Looked up before the panel is switched: FirstActive skips inactive components, so HIDE could
  // miss one that sits on the panel it had just turned off.
  NativeAds* native = NativeAds::FirstActive(engine());
  AdsManager* ads = AdsManager::Instance(engine());
  switch (actionWithNativeAd) {
    case InteractionWithNativeAd::SHOW:
      if (ads) {
        set_active(ads->NativeAds, true);
        set_active(ads->NativeAdsCamera, true);
      }
      if (native) native->RequestNativeAd();
      break;
    case InteractionWithNativeAd::HIDE:
      if (ads) {
        set_active(ads->NativeAds, false);
        set_active(ads->NativeAdsCamera, false);
      }
      if (native) native->HideNativeAds();
      break;
  }
}
