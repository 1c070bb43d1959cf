// Level files from arbitrary bytes: parse and validate as the level scene does, then walk the
// centreline and build the accepted track into a scene with its physics, as a level load does.
// The game catches std::exception from the loader; anything else escaping, any sanitizer report,
// or an accepted track with a number that is not finite (a level nobody can finish) is a
// finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "fuzz/fuzz_support.h"
#include "game/track/track_builder.h"
#include "game/track/track_data.h"

namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void check_finite(const level_track::Track& t, const std::vector<level_track::Span>& spans,
                  float length) {
  if (!finite(t.start) || !std::isfinite(t.start_yaw))
    fuzz::finding("an accepted track starts at a point or heading that is not finite");
  for (const level_track::Piece& p : t.pieces)
    if (!std::isfinite(p.length) || !std::isfinite(p.width) || !std::isfinite(p.rise) ||
        !std::isfinite(p.drop) || !std::isfinite(p.angle) || !std::isfinite(p.radius) ||
        !std::isfinite(p.bank) || !std::isfinite(p.height))
      fuzz::finding("an accepted track has a piece measure that is not finite");
  for (const level_track::Item& i : t.items)
    if (!std::isfinite(i.at) || !std::isfinite(i.offset))
      fuzz::finding("an accepted track has an item place that is not finite");
  for (const level_track::RoutePoint& r : t.route)
    if (!finite(r.position) || !std::isfinite(r.speed))
      fuzz::finding("an accepted track has a route point that is not finite");
  for (const level_track::Span& s : spans)
    if (!finite(s.p0) || !finite(s.p1) || !std::isfinite(s.s1))
      fuzz::finding("an accepted track's centreline leaves the finite numbers");
  if (!std::isfinite(length)) fuzz::finding("an accepted track's length is not finite");
}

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
  check_finite(track, spans, length);
  glm::vec3 point;
  float yaw = 0.f;
  for (float s : {0.f, length * 0.5f, length}) level_track::sample(spans, s, point, yaw);
  build_and_step(track);
  return 0;
}
