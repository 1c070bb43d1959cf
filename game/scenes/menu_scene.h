// The menu scene (build index kMenuSceneIndex), built by code.
#pragma once

#include "game/state/scene_index.h"

namespace engine {
class Scene;
}

namespace game {

struct MenuSceneOptions {
  /// The ad layer's long-lived objects (PelmarAdsManager, AdsManager). Off only in tests that
  /// check the flow without ads.
  bool with_ads = true;
};

/// Builds the menu: the showroom and live view, the canvas with the MainMenu panels, the
/// notices, and the ad objects.
void build_menu_scene(engine::Scene& scene, const MenuSceneOptions& options = {});

}  // namespace game
