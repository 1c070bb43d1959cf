#include "game/ads/BannerAds.h"

#include "game/ads/AdsManager.h"

// Every call goes through the corner facade; without one (scenes without ads) each is nothing.
void BannerAds::OnEnable() {
  AdsManager::Call(engine(), &AdsManager::ShowBannerTopLeft);
  AdsManager::Call(engine(), &AdsManager::ShowBannerTopRight);
  AdsManager::Call(engine(), &AdsManager::ShowBannerBottomLeftLarge);
  AdsManager::Call(engine(), &AdsManager::hidebannerPelmar);
}

void BannerAds::OnDisable() {
  AdsManager::Call(engine(), &AdsManager::hidebannerPelmar);
  AdsManager::Call(engine(), &AdsManager::hidebannerPelmar);
  AdsManager::Call(engine(), &AdsManager::hidebannerPelmar);
  AdsManager::Call(engine(), &AdsManager::ShowBannerSmart);
}
