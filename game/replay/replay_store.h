// Where best times and best replays are kept, and how times read on screen.
//
// Best time: the save key "best_" + mode + "_" + level, whole milliseconds. Best replay:
// replays/MODE_LEVEL.replay in the save folder (the folder of the SQLite store), written to a
// temporary file and renamed over the old one, so a crash leaves either the old or the new file.
// An in-memory store has no folder: then no replay files are written or read (best times are
// still kept in the store).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/replay/replay_file.h"

namespace engine {
class Engine;
class SaveStore;
}  // namespace engine

namespace replay {

/// "best_" + mode + "_" + level.
std::string best_key(int mode, int level);
/// The stored best time in milliseconds, if there is one.
std::optional<int> best_ms(const engine::SaveStore& prefs, int mode, int level);

/// The replays folder of the engine's store ("" for a store without a folder).
std::string replay_folder(engine::Engine& engine);
/// "MODE_LEVEL.replay".
std::string replay_file_name(int mode, int level);
/// The best replay's path for a mode and level ("" without a folder).
std::string replay_path(engine::Engine& engine, int mode, int level);

/// Writes `bytes` to `path` through a temporary file in the same folder and a rename (the
/// folder is created if missing). False with `error` set when it could not.
bool write_file_atomic(const std::string& path, std::span<const std::uint8_t> bytes,
                       std::string& error);
bool read_file(const std::string& path, std::vector<std::uint8_t>& out, std::string& error);

/// Reads, decodes and checks the build of a replay file. False with one line in `error`.
bool load_replay_file(const std::string& path, Replay& out, std::string& error);

/// The ghost setting: the save key "ghosts", 1 (or never written) shows ghosts, 0 does not.
inline constexpr const char* kGhostsKey = "ghosts";
bool ghosts_enabled(const engine::SaveStore& prefs);

/// "42.35 s": milliseconds as seconds with two decimals.
std::string format_time(int ms);
/// "+0.84 s", "-0.84 s" or "+0.00 s": this run against the earlier best.
std::string format_difference(int ms);

}  // namespace replay
