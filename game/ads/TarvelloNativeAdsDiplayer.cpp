/*
 * Puts the current native ad on screen: DisplayAd takes the ad from the first active NativeAds,
 * then handles headline, icon, advertiser and call to action in turn, filling the widget and
 * passing its object to register_part. The constant rows supply the log lines and the new collider
 * size of each part. An unset widget is not filled but does not stop the rest, and the show
 * animations play whatever the SDK answered.
 */
#include "game/ads/TarvelloNativeAdsDiplayer.h"

#include <cstdio>
#include <glm/glm.hpp>

#include "engine/engine.h"
#include "engine/physics.h"
#include "game/ads/NativeAds.h"

namespace {

// One part of the ad: its log lines and the collider size it gets once the SDK accepts it.
struct PartRow {
  sdk::NativePart part;
  const char* trying;
  const char* success;  ///< followed by the collider's size before the change
  const char* fail;
  glm::vec3 collider_size;
};

const PartRow kHeadline{sdk::NativePart::Headline,
                        "NativeAd: Trying to register text",
                        "NativeAd: register text SUCCESS. Collider size: ",
                        "NativeAd: register text FAIL",
                        {173.f, 114.f, 1.f}};
const PartRow kIcon{sdk::NativePart::Icon,
                    "NativeAd: Trying to register adicon",
                    "NativeAd: register adicon SUCCESS Collider size: ",
                    "NativeAd: register adicon FAIL",
                    {196.f, 186.f, 6.f}};
const PartRow kAdvertiser{sdk::NativePart::Advertiser,
                          "NativeAd: Trying to register anouncer",
                          "NativeAd: register anouncer SUCCESS Collider size: ",
                          "NativeAd: register anouncer FAIL",
                          {173.f, 50.f, 1.f}};
const PartRow kCallToAction{sdk::NativePart::CallToAction,
                            "NativeAd: Trying to register Button",
                            "NativeAd: register Button SUCCESS Collider size: ",
                            "NativeAd: register Button FAIL",
                            {403.f, 62.f, 1.f}};

// The collider's box in world units: its size times the object's world scale (each axis of
// the world matrix; rotation does not change the lengths).
glm::vec3 world_size(const engine::BoxCollider& collider) {
  // The first three columns are the scaled axes, so the length of each is the scale on that axis:
  // a size of 173 on x under a scale of 2 gives 346. The abs below matters for negative sizes,
  // since the lengths are never negative.
  const glm::mat4 m = collider.transform().local_to_world();
  const glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                        glm::length(glm::vec3(m[2])));
  return glm::abs(collider.size * scale);
}

// "(173.0, 114.0, 1.0)", as the engine prints a vector.
std::string vector_text(glm::vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
  return buf;
}

template <class W>
engine::GameObject* object_of(const engine::Handle<W>& widget) {
  W* w = widget.get();
  return w ? &w->game_object() : nullptr;
}

void register_part(sdk::NativeAd& ad, const PartRow& row, engine::GameObject* view,
                   engine::Log& log) {
  // The view is null when the widget is unset or gone; the SDK is still asked, and its answer
  // decides which line is logged.
  if (!ad.register_part(row.part, engine::Handle<engine::GameObject>(view))) {
    log.info(row.fail);
    return;
  }
  engine::BoxCollider* collider = view ? view->get_component<engine::BoxCollider>() : nullptr;
  // Logged before the resize, because the line reports the old size; without a collider it reads
  // (0.0, 0.0, 0.0). The logged size is in world units, while the row's size is assigned in the
  // collider's local units.
  log.info(row.success + vector_text(collider ? world_size(*collider) : glm::vec3(0.f)));
  if (collider) collider->size = row.collider_size;
}

}  // namespace

std::shared_ptr<const engine::PixelImage> TarvelloNativeAdsDiplayer::icon_of(
    const std::shared_ptr<sdk::NativeAd>& ad) {
  // The weak pointer does not keep an old ad alive, and once that ad is gone it locks to null, so
  // a new ad at the same address is not mistaken for it.
  if (icon_ad_.lock() != ad) {
    const sdk::AdImage& icon = ad->icon();
    icon_ad_ = ad;
    // An icon with no width or height gives null, and that result too is remembered for this ad.
    icon_ = icon.width > 0 && icon.height > 0
                ? std::make_shared<const engine::PixelImage>(
                      engine::PixelImage{icon.width, icon.height, icon.rgba})
                : nullptr;
  }
  return icon_;
}

void TarvelloNativeAdsDiplayer::DisplayAd() {
  NativeAds* source = NativeAds::FirstActive(engine());
  if (!source || !source->currentAd) return;
  const std::shared_ptr<sdk::NativeAd> ad = source->currentAd;  // this ad, whatever loads next
  engine::Log& log = engine().log();

  log.info(kHeadline.trying);
  if (engine::Text* t = Title.get()) t->set_text(ad->headline());
  register_part(*ad, kHeadline, object_of(Title), log);

  log.info(kIcon.trying);
  if (engine::RawImage* image = AdIcon.get()) image->texture = icon_of(ad);
  register_part(*ad, kIcon, object_of(AdIcon), log);

  log.info(kAdvertiser.trying);
  if (engine::Text* t = Advertiser.get()) t->set_text(ad->advertiser());
  register_part(*ad, kAdvertiser, object_of(Advertiser), log);

  log.info(kCallToAction.trying);
  if (engine::Text* t = CTAButtonText.get()) t->set_text(ad->call_to_action());
  // The text goes to CTAButtonText, but the object registered is that of CTAButton.
  register_part(*ad, kCallToAction, object_of(CTAButton), log);

  if (engine::Animator* a = animator.get()) a->play("NativeAd_Showing");
  if (Animate* close = CloseButtonPanel.get()) close->PlayAnimation(closeButtonFadeInAnimationName);
}

void TarvelloNativeAdsDiplayer::HideNativeAd() {
  if (engine::Animator* a = animator.get()) a->play("NativeAd_Hide");
}
