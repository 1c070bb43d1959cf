// The game as the runners see it: install the scenes and services into an engine, reset the
// process-wide state (a relaunch), and reach the few entry points scenarios use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/state/settings.h"

namespace engine {
class Engine;
}

namespace game {

/// Where content/ is: $STUNTCAR_CONTENT, else the source tree's content/ next to the build.
std::string content_dir();

/// Registers the two scenes with the engine and loads build index 0 at once. The engine's save
/// store must be set; its outside services (sdk::Services) are the owner's, set before this.
void install(engine::Engine& engine);

/// MainMenu.MenuSelection(word) on the loaded menu controller; false if there is none.
bool menu_selection(engine::Engine& engine, std::string_view word);

/// A current selection by name (levelNo, carNumber, myMode, soundNo, isNext, isMenu, isCheck,
/// isCheckpoint, timeRemaining, PreviousCar, lockLevelNo, timeScale, volume, LevelCoins) as
/// text; nullopt for an unknown name.
std::optional<std::string> read_var(engine::Engine& engine, std::string_view name);

}  // namespace game
