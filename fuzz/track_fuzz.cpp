// Level files from arbitrary bytes: parse and validate as the level scene does, then walk the
// centreline and build the accepted track into a scene with its physics, as a level load does.
// The game catches std::exception from the loader; anything else escaping, or any sanitizer
// report, is a finding.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/engine.h"
#include "game/track/track_builder.h"
#include "game/track/track_data.h"

namespace {

void build_and_step(const level_track::Track& track) {
  engine::MemorySaveStore store;
  engine::Engine eng;
  eng.set_prefs(&store);
  eng.set_rendering_enabled(false);
  eng.register_scene(0, [&track](engine::Scene& scene) {
    engine::GameObject& root = scene.engine().create_object(track.object);
    level_track::build(root, track);
  });
  eng.load_scene_now(0);
  eng.step_frame(1.f / 60.f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  level_track::Track track;
  try {
    track = level_track::parse_track(text, "fuzz.json");
  } catch (const std::exception&) {
    return 0;  // refused with a message: what the loader should do with bad content
  }
  float length = 0.f;
  const std::vector<level_track::Span> spans = level_track::walk(track, &length);
  glm::vec3 point;
  float yaw = 0.f;
  for (float s : {0.f, length * 0.5f, length}) level_track::sample(spans, s, point, yaw);
  build_and_step(track);
  return 0;
}
