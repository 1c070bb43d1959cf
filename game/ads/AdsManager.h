// The facade menus and levels call: banner operations named after corners and sizes, all
// routed to the one top banner of PelmarAdsManager, and the interstitial operation. Every call
// is skipped when the mediation facade does not exist, so scenes run without ads.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class Engine;
}

class AdsManager final : public engine::Behaviour {
 public:
  /// The native-ad panel and its camera (switched by the native-ad button, not here).
  engine::Handle<engine::GameObject> NativeAds, NativeAdsCamera;

  static engine::Handle<AdsManager> _instance;
  /// `_instance`, or else the first AdsManager found in the loaded scenes (then kept and made
  /// to survive scene loads); nullptr when there is none. The pointer is good for this frame.
  static AdsManager* Instance(engine::Engine& engine);
  /// The same on the engine running the current frame.
  static AdsManager* Instance();
  /// Runs one operation on Instance(engine); nothing when there is no AdsManager (scenes
  /// without ads).
  static void Call(engine::Engine& engine, void (AdsManager::*operation)()) {
    if (AdsManager* ads = Instance(engine)) (ads->*operation)();
  }

  void ShowBannerTopLeft();
  void ShowBannerTopRight();
  void ShowBannerBottomLeft();
  void ShowBannerBottomRight();
  void ShowBannerTopLeftLarge();
  void ShowBannerTopRightLarge();
  void ShowBannerBottomLeftLarge();
  void ShowBannerBottomRightLarge();
  void ShowBannerSmart();
  void HideBannerTopLeft();
  void HideBannerTopRight();
  void HideBannerBottomLeft();
  void HideBannerBottomRight();
  void HideBannerTopLeftLarge();
  void HideBannerTopRightLarge();
  void HideBannerBottomLeftLarge();
  void HideBannerBottomRightLarge();
  void HideBannerSmart();
  void showbannerPelmar();
  void hidebannerPelmar();
  void ShowInterstitial();
  /// The in-level interstitial moment (pause, completion, failure).
  void GamePlay();
  void Exit();
  void RequestInterstitial();
  void DestroyInterstitial();

  void Awake() override;
  void Start() override;

 private:
  bool duplicate_ = false;
};
