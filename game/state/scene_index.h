// Build indices of the two scenes. Components load scenes by these; the scene builders
// (game/scenes, a layer above) register under them, so a component never includes a builder.
#pragma once

namespace game {

inline constexpr int kMenuSceneIndex = 0;
inline constexpr int kLevelSceneIndex = 1;

}  // namespace game
