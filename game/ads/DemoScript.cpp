/*
 * Maps each test button to one AdsManager operation; the plain and large banner buttons act on the
 * same top banner, because the facade ignores corner and size.
 */
#include "game/ads/DemoScript.h"

#include "game/ads/AdsManager.h"

// Without a corner facade each button does nothing.
void DemoScript::ShowInterstitial() { AdsManager::Call(engine(), &AdsManager::ShowInterstitial); }
void DemoScript::ShowBanner() { AdsManager::Call(engine(), &AdsManager::ShowBannerTopLeft); }
void DemoScript::ShowBannerLarge() {
  AdsManager::Call(engine(), &AdsManager::ShowBannerTopRightLarge);
}
void DemoScript::HideBanner() { AdsManager::Call(engine(), &AdsManager::HideBannerTopLeft); }
void DemoScript::HideBannerLarge() {
  AdsManager::Call(engine(), &AdsManager::HideBannerTopRightLarge);
}
