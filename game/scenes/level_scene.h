// The level scene (build index kLevelSceneIndex), built by code: every level of every mode, the
// eight cars, the level controller and the selectors.
#pragma once

#include "game/state/scene_index.h"

namespace engine {
class Scene;
}

namespace game {

void build_level_scene(engine::Scene& scene);

}  // namespace game
