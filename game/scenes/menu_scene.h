// The menu scene (build index 0), built by code.
#pragma once

namespace engine {
class Scene;
}

namespace game {

inline constexpr int kMenuSceneIndex = 0;

struct MenuSceneOptions {
  /// The ad layer's long-lived objects (PelmarAdsManager, AdsManager). Off only in tests that
  /// check the flow without ads.
  bool with_ads = true;
};

/// Builds the menu: the showroom and live view, the canvas with the MainMenu panels, the
/// notices, and the ad objects.
void build_menu_scene(engine::Scene& scene, const MenuSceneOptions& options = {});

}  // namespace game
