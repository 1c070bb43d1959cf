/*
 * Maps each level to its track file and fills the level's object from it. A spec names the file,
 * the cache parses it on first use, and the build, dressing and batching steps then run in that
 * order on the same root.
 */
#include "game/scenes/level_tracks.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "engine/engine.h"
#include "game/fx/fx_setup.h"
#include "game/game.h"
#include "game/track/track_builder.h"
#include "game/track/track_data.h"

namespace game {

namespace {

// Pads the number to two digits: checkpoint 3 gives "checkpoint_03".
std::string numbered(const char* prefix, int n) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s_%02d", prefix, n);
  return buf;
}

// Track files are read once per process: the level scene is rebuilt on every reload.
const level_track::Track* cached_track(const std::string& file, std::string& error) {
  // Map entries keep their address as others are added, so returned pointers stay valid.
  static std::map<std::string, level_track::Track> cache;
  if (auto it = cache.find(file); it != cache.end()) return &it->second;
  try {
    return &cache.emplace(file, level_track::load_track(content_dir(), file)).first->second;
  } catch (const std::exception& e) {
    // Nothing is stored on failure, so the next request reads the file again.
    error = e.what();
    return nullptr;
  }
}

}  // namespace

LevelSpec checkpoint_level_spec(int n) {
  // The remainder test puts a mirror pad on levels 1, 4, 7 and so on up to 19.
  return {"Level" + std::to_string(n), numbered("checkpoint", n), n % 3 == 1};
}

LevelSpec challenging_level_spec(int n) {
  return {"ChallengeLevel" + std::to_string(n), numbered("challenging", n), false};
}

LevelSpec timer_level_spec() { return {"TimerLevel", "timer", false}; }

LevelSpec bonus_level_spec() { return {"BonusLevel", "bonus", true}; }

void build_level_track(engine::GameObject& root, const LevelSpec& level_spec) {
  std::string error;
  const level_track::Track* track = cached_track(level_spec.file, error);
  if (!track) {
    root.engine().log().error("level track: " + error);
    return;
  }
  level_track::build(root, *track);
  fx::dress_level(root, level_spec.mirror_pad);
  level_track::batch_static(root);
}

}  // namespace game
