// Scripted play on a save store through the game's own code: the whole game installed, cars
// bought in the showroom, coins picked up, levels completed, a paid continue, another purchase.
// The fault sweep and the kill test both run it and compare what reached the disk with the
// states a clean run went through.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs.h"

namespace store_play {

/// Every key and value, sorted, as one text ("" for an empty store).
std::string state_text(const std::vector<std::pair<std::string, engine::SaveStore::Value>>& all);

/// The same text for what the file at `path` holds on disk now, through a read-only connection
/// ("" for a missing or new file); nullopt when it cannot be read.
std::optional<std::string> disk_state(const std::string& path);

/// Plays the script on `store`. `observe` runs after every change the script makes and after
/// every frame; when it returns false the play stops there.
void play(engine::SaveStore& store, const std::function<bool()>& observe);

/// The states a clean run shows at its observations, and where each one first appears.
struct Reference {
  std::vector<std::string> states;  ///< the store as the game sees it, per observation
  /// May the disk hold `disk` after a crash, when `last_saved` (an observation index, -1 for
  /// none) was the last one reported saved? Yes for that observation's state and for the next
  /// different one (the change under way when the crash came).
  bool allows(const std::string& disk, long last_saved) const;
};

}  // namespace store_play
