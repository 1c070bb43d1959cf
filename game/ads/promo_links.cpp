/*
 * Builds a store link from the settings and has the platform open it; an empty link means there is
 * nothing to open.
 */
#include "game/ads/promo_links.h"

#include "engine/engine.h"

namespace game {

std::string promo_link(const Settings& settings, int target, PromoTag tag) {
  if (target < 1 || target > static_cast<int>(kPromoTargets)) return {};
  // Targets count from 1 and the array from 0: target 1 reads entry 0.
  const std::string& id = settings.promo_targets[static_cast<std::size_t>(target - 1)];
  if (id.empty() || settings.promo_store_url.empty()) return {};
  std::string link = settings.promo_store_url + "/store/apps/details?id=" + id;
  // %3D is an encoded equals sign, so utm_source and the tag stay inside the one referrer value.
  if (tag != PromoTag::None)
    link += "&referrer=utm_source%3D" +
            (tag == PromoTag::A ? settings.promo_tag_a : settings.promo_tag_b);
  return link;
}

void open_promo(engine::Engine& engine, const char* who, int target, PromoTag tag) {
  const std::string link = promo_link(settings(), target, tag);
  if (link.empty()) {
    engine.log().error(std::string(who) + " --> no promotion target " + std::to_string(target) +
                       " in the settings");
    return;
  }
  engine.platform().open_url(link);
}

}  // namespace game
