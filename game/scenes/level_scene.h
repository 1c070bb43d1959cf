// The level scene (build index 1), built by code: every level of every mode, the eight cars,
// the level controller and the selectors.
#pragma once

namespace engine {
class Scene;
}

namespace game {

inline constexpr int kLevelSceneIndex = 1;

void build_level_scene(engine::Scene& scene);

}  // namespace game
