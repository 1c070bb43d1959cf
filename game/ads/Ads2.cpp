#include "game/ads/Ads2.h"

#include "game/ads/promo_links.h"

using game::PromoTag;

void Ads2::OpenPromoGame10() { game::open_promo(engine(), "Ads2", 10, PromoTag::None); }
void Ads2::OpenPromoGame11() { game::open_promo(engine(), "Ads2", 11, PromoTag::None); }
void Ads2::OpenPromoGame13() { game::open_promo(engine(), "Ads2", 12, PromoTag::B); }
void Ads2::OpenPromoGame14() { game::open_promo(engine(), "Ads2", 13, PromoTag::None); }
// Targets 9 and 4 are also offered by IconAds, there with tag A; here untagged.
void Ads2::OpenPromoGame15() { game::open_promo(engine(), "Ads2", 9, PromoTag::None); }
void Ads2::OpenPromoGame16() { game::open_promo(engine(), "Ads2", 4, PromoTag::None); }
