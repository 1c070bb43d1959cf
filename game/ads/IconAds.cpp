/*
 * Opens a store page for each button by handing open_promo the text "IconAds", a target number and
 * a tag. Here the number in the method name equals the target number, which does not hold for the
 * buttons of Ads and Ads2.
 */
#include "game/ads/IconAds.h"

#include "engine/engine.h"
#include "game/ads/promo_links.h"

using game::PromoTag;

void IconAds::Start() { engine().time().set_time_scale(1.f); }

void IconAds::OpenPromoGame1() { game::open_promo(engine(), "IconAds", 1, PromoTag::A); }
// Targets 2 and 3 go out untagged; the other seven carry tag A.
void IconAds::OpenPromoGame2() { game::open_promo(engine(), "IconAds", 2, PromoTag::None); }
void IconAds::OpenPromoGame3() { game::open_promo(engine(), "IconAds", 3, PromoTag::None); }
void IconAds::OpenPromoGame4() { game::open_promo(engine(), "IconAds", 4, PromoTag::A); }
void IconAds::OpenPromoGame5() { game::open_promo(engine(), "IconAds", 5, PromoTag::A); }
void IconAds::OpenPromoGame6() { game::open_promo(engine(), "IconAds", 6, PromoTag::A); }
void IconAds::OpenPromoGame7() { game::open_promo(engine(), "IconAds", 7, PromoTag::A); }
void IconAds::OpenPromoGame8() { game::open_promo(engine(), "IconAds", 8, PromoTag::A); }
void IconAds::OpenPromoGame9() { game::open_promo(engine(), "IconAds", 9, PromoTag::A); }
