#include "game/ads/Ads.h"

#include "engine/engine.h"
#include "game/ads/promo_links.h"

using game::PromoTag;

void Ads::Start() { start_coroutine(Carousel()); }

namespace {
void set_shown(const engine::Handle<engine::GameObject>& icon, bool shown) {
  if (engine::GameObject* o = icon.get()) o->set_active(shown);
}
}  // namespace

// One sequence looping with the same waits as starting a fresh one after icon 3: the icons
// seen and their timing are the same, and nothing is set up again each round.
engine::Task Ads::Carousel() {
  for (;;) {
    set_shown(promoIcon2, false);
    set_shown(promoIcon3, false);
    set_shown(promoIcon1, true);
    co_await engine::wait_for_seconds(1.5f);
    set_shown(promoIcon2, true);
    set_shown(promoIcon1, false);
    set_shown(promoIcon3, false);
    co_await engine::wait_for_seconds(1.5f);
    set_shown(promoIcon3, true);
    set_shown(promoIcon1, false);
    set_shown(promoIcon2, false);
    co_await engine::wait_for_seconds(1.5f);
  }
}

void Ads::OpenPromoGame10() { game::open_promo(engine(), "Ads", 10, PromoTag::None); }
void Ads::OpenPromoGame11() { game::open_promo(engine(), "Ads", 11, PromoTag::None); }
void Ads::OpenPromoGame12() { game::open_promo(engine(), "Ads", 2, PromoTag::None); }
void Ads::OpenPromoGame13() { game::open_promo(engine(), "Ads", 12, PromoTag::B); }
