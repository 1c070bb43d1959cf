/*
 * Copies replays between the game's own folder and a shared folder beside it, and reports the
 * counts as a line of text. Both directions decode each file and encode it again, so a file that
 * doesn't load is never passed on. Export writes every readable replay under its own file name,
 * while import keeps one only if it beats the replay already stored for its level.
 */
#include "game/replay/ReplayShare.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/engine.h"
#include "game/replay/replay_store.h"

namespace replay {

namespace fs = std::filesystem;

std::string share_folder(engine::Engine& engine) {
  const std::string replays = replay_folder(engine);
  if (replays.empty()) return {};
  return (fs::path(replays).parent_path() / "shared").string();
}

namespace {

// The *.replay files of a folder, by name (so results do not depend on the directory order).
std::vector<fs::path> replay_files(const std::string& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  // With the error code, a folder that can't be opened gives an empty list instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file(ec) && e.path().extension() == ".replay") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

ShareResult export_replays(engine::Engine& engine) {
  ShareResult result;
  result.folder = share_folder(engine);
  if (result.folder.empty()) return result;
  for (const fs::path& file : replay_files(replay_folder(engine))) {
    Replay r;
    std::string error;
    if (!load_replay_file(file.string(), r, error)) {
      ++result.refused;
      continue;
    }
    // A failed write is only logged; it counts as neither done nor refused.
    if (write_file_atomic((fs::path(result.folder) / file.filename()).string(), encode(r), error))
      ++result.done;
    else
      engine.log().error("replay export: " + error);
  }
  return result;
}

ShareResult import_replays(engine::Engine& engine) {
  ShareResult result;
  result.folder = share_folder(engine);
  if (result.folder.empty()) return result;
  for (const fs::path& file : replay_files(result.folder)) {
    Replay r;
    std::string error;
    if (!load_replay_file(file.string(), r, error)) {
      engine.log().error("replay import: " + file.filename().string() + ": " + error);
      ++result.refused;
      continue;
    }
    // The target comes from the mode and level inside the replay, so the shared file's name
    // doesn't matter. Of two files for one level, the second is measured against what the first
    // left, and the faster stays.
    const std::string target = replay_path(engine, r.mode, r.level);
    Replay best;
    std::string ignored;
    // A stored replay that fails to load doesn't block the import. An equal step count does, and
    // is counted as slower.
    if (fs::exists(target) && load_replay_file(target, best, ignored) &&
        best.finish_steps() <= r.finish_steps()) {
      ++result.slower;
      continue;
    }
    if (write_file_atomic(target, encode(r), error))
      ++result.done;
    else
      engine.log().error("replay import: " + error);
  }
  return result;
}

}  // namespace replay

namespace {

std::string report(const char* what, const replay::ShareResult& r) {
  if (r.folder.empty()) return "Replays are not kept on this device";
  // Three done, one slower and none refused reads "Imported 3 replays, 1 not faster" and then the
  // folder.
  std::string s =
      std::string(what) + " " + std::to_string(r.done) + (r.done == 1 ? " replay" : " replays");
  if (r.slower > 0) s += ", " + std::to_string(r.slower) + " not faster";
  if (r.refused > 0) s += ", " + std::to_string(r.refused) + " refused";
  return s + " (" + r.folder + ")";
}

}  // namespace

void ReplayShare::ExportReplays() {
  if (engine::Text* t = status.get())
    t->set_text(report("Exported", replay::export_replays(engine())));
}

void ReplayShare::ImportReplays() {
  if (engine::Text* t = status.get())
    t->set_text(report("Imported", replay::import_replays(engine())));
}

void ReplayShare::OnEnable() {
  // Clears the report of an earlier visit.
  if (engine::Text* t = status.get()) t->set_text("");
}
