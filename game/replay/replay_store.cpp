/*
 * Keeps replays as files in a folder beside the save database, and reads best times and the ghost
 * setting from the preferences. Paths are built from mode and level; a store without a file gives
 * an empty path. Loading goes through read_file, decode and check_build, and the first step to
 * fail supplies the error text. Writing goes through a temporary file, so an existing replay is
 * replaced only by a complete one.
 */
#include "game/replay/replay_store.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/engine.h"
#include "engine/save_store.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace replay {

namespace fs = std::filesystem;

std::string best_key(int mode, int level) {
  return "best_" + std::to_string(mode) + "_" + std::to_string(level);
}

std::optional<int> best_ms(const engine::SaveStore& prefs, int mode, int level) {
  const std::string key = best_key(mode, level);
  if (!prefs.has_key(key)) return std::nullopt;
  const int ms = prefs.get_int(key);
  // A stored time of zero or less counts as no best time.
  if (ms <= 0) return std::nullopt;
  return ms;
}

std::string replay_folder(engine::Engine& engine) {
  auto* store = dynamic_cast<engine::SqliteSaveStore*>(&engine.prefs());
  if (!store) return {};
  return (fs::path(store->path()).parent_path() / "replays").string();
}

std::string replay_file_name(int mode, int level) {
  return std::to_string(mode) + "_" + std::to_string(level) + ".replay";
}

std::string replay_path(engine::Engine& engine, int mode, int level) {
  const std::string folder = replay_folder(engine);
  if (folder.empty()) return {};
  return (fs::path(folder) / replay_file_name(mode, level)).string();
}

bool write_file_atomic(const std::string& path, std::span<const std::uint8_t> bytes,
                       std::string& error) {
  const fs::path target(path);
  // The result of creating the folder is not tested: if it is missing, the open below fails and
  // reports it.
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // In the same folder as the target, so the rename stays within one file system.
  const fs::path temp = target.string() + ".tmp";
  std::FILE* f = std::fopen(temp.string().c_str(), "wb");
  if (!f) {
    error = "cannot write " + temp.string();
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The call stands before && ok here and below, so it runs even after an earlier failure; the
  // file must be closed either way.
  ok = std::fflush(f) == 0 && ok;
#if defined(__unix__) || defined(__APPLE__)
  // On disk before the rename makes it the file: a power cut cannot leave an empty replay.
  ok = ::fsync(::fileno(f)) == 0 && ok;
#endif
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    fs::remove(temp, ec);
    error = "cannot write " + temp.string();
    return false;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    error = "cannot replace " + target.string();
    return false;
  }
  return true;
}

bool read_file(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

bool load_replay_file(const std::string& path, Replay& out, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!read_file(path, bytes, error)) return false;
  Replay r;
  if (!decode(bytes, r, error) || !check_build(r, error)) return false;
  out = std::move(r);
  return true;
}

bool ghosts_enabled(const engine::SaveStore& prefs) {
  // Ghosts are on until the player has stored a 0.
  return !prefs.has_key(kGhostsKey) || prefs.get_int(kGhostsKey) != 0;
}

std::string format_time(int ms) {
  // Rounds to the nearest hundredth: 59996 ms gives 6000, shown as 60.00 s.
  const int centis = (ms + 5) / 10;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d.%02d s", centis / 100, centis % 100);
  return buf;
}

std::string format_difference(int ms) {
  const int centis = (std::abs(ms) + 5) / 10;
  char buf[32];
  // The sign follows the rounded value, so -4 ms shows as +0.00 s.
  std::snprintf(buf, sizeof buf, "%c%d.%02d s", ms < 0 && centis > 0 ? '-' : '+', centis / 100,
                centis % 100);
  return buf;
}

}  // namespace replay
