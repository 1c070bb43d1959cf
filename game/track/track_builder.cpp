// Road pieces are boxes whose top face follows the centreline; curves are runs of boxes turned a
// little each, lengthened so that their outer corners overlap. Triggers stand tall so that the
// chassis overlaps them (the wheels' rays skip triggers).
#include "game/track/track_builder.h"

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
#include "game/fx/effects_setup.h"
#include "game/level/MovingArrows.h"
#include "game/level/RotateCheckpoint.h"
#include "game/track/box_kit.h"
#include "game/track/track_route.h"

namespace level_track {

namespace {

constexpr float kRoadThickness = 0.6f;
constexpr float kCarClearance = 1.f;  ///< start and respawn poses above the road
constexpr float kGateHeight = 4.f;
constexpr float kGateDepth = 1.5f;
// The finish camera stands on the end point raised by kFinishCameraLift (the finish show's rule)
// and turns as the end point does: the end point is placed beyond the gate and to its right, and
// turned so that from that height it looks down at where the braking car stops.
constexpr float kAnchorDistance = 22.f;  ///< beyond the finish gate, along the road
constexpr float kAnchorSide = 9.f;       ///< to the right of the road's centre line
constexpr float kAnchorHeight = 2.f;     ///< above the road surface at the gate
constexpr float kFinishCameraLift = 6.f;
constexpr float kFinishLookAhead = 5.f;  ///< the stopping car: this far beyond the gate

struct Materials {
  std::shared_ptr<engine::Material> road, bridge, ramp, coin, fire, marker, finish, arrow;
};

Materials make_materials() {
  using game::kit::make_material;
  return {make_material("Road", {0.36f, 0.37f, 0.42f, 1.f}, "asphalt"),
          make_material("Bridge", {0.75f, 0.45f, 0.2f, 1.f}, "stripes"),
          make_material("Ramp", {0.9f, 0.75f, 0.2f, 1.f}, "stripes"),
          make_material("Coin", {1.f, 0.82f, 0.1f, 1.f}),
          make_material("Fire", {1.f, 0.35f, 0.05f, 1.f}),
          make_material("Marker", {0.2f, 0.8f, 1.f, 0.7f}),
          make_material("Finish", {1.f, 1.f, 1.f, 1.f}, "checker"),
          make_material("Arrow", {0.2f, 1.f, 0.3f, 1.f})};
}

glm::quat yaw_pitch(float yaw, float pitch) {
  return engine::quat_from_euler_deg({pitch, yaw, 0.f});
}

// A road box whose top face runs from p0 to p1 (centre line), `extra` longer for overlap.
void road_box(engine::Engine& eng, engine::GameObject& parent, const std::string& name,
              glm::vec3 p0, glm::vec3 p1, float yaw, float width, float extra,
              std::shared_ptr<engine::Material> mat) {
  const glm::vec3 d = p1 - p0;
  const float horiz = std::sqrt(d.x * d.x + d.z * d.z);
  const float pitch = -glm::degrees(std::atan2(d.y, horiz));
  const glm::quat q = yaw_pitch(yaw, pitch);
  const glm::vec3 up = q * glm::vec3(0.f, 1.f, 0.f);
  const glm::vec3 centre = (p0 + p1) * 0.5f - up * (kRoadThickness * 0.5f);
  engine::GameObject& box = game::kit::make_box(
      eng, &parent, name, centre, {width, kRoadThickness, glm::length(d) + extra}, mat);
  box.transform().set_local_rotation(q);
}

engine::GameObject& gate(engine::Engine& eng, engine::GameObject& parent, const std::string& name,
                         const char* tag, glm::vec3 surface, float yaw, float width) {
  // The object itself sits where a car would stand (the respawn pose of a checkpoint).
  engine::GameObject& g = eng.create_object(name, &parent);
  g.transform().set_local_position(surface + glm::vec3(0.f, kCarClearance, 0.f));
  g.transform().set_local_rotation(yaw_pitch(yaw, 0.f));
  g.set_tag(tag);
  auto& c = g.add_component<engine::BoxCollider>();
  c.is_trigger = true;
  c.center = {0.f, kGateHeight * 0.5f - kCarClearance, 0.f};
  c.size = {width, kGateHeight, kGateDepth};
  return g;
}

engine::GameObject& arrows(engine::Engine& eng, engine::GameObject& parent, const char* name,
                           glm::vec3 surface, float yaw, const Materials& m) {
  engine::GameObject& a = eng.create_object(name, &parent);
  a.transform().set_local_position(surface + glm::vec3(0.f, 3.2f, 0.f));
  a.transform().set_local_rotation(yaw_pitch(yaw, 0.f));
  auto& mover = a.add_component<MovingArrows>();
  mover.speed = 0.35f;
  const char* names[3] = {"one", "two", "three"};
  engine::Handle<engine::GameObject>* slots[3] = {&mover.one, &mover.two, &mover.three};
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& chevron =
        game::kit::make_box(eng, &a, names[i], {0.f, 0.f, 1.2f * static_cast<float>(i)},
                            {1.6f, 0.25f, 0.5f}, m.arrow, game::kit::BoxKind::Visual);
    *slots[i] = &chevron;
  }
  return a;
}

}  // namespace

Built build(engine::GameObject& root, const Track& track) {
  engine::Engine& eng = root.engine();
  const Materials m = make_materials();
  Built out;

  float total = 0.f;
  const std::vector<Span> spans = walk(track, &total);
  engine::GameObject& road = eng.create_object("Road", &root);
  int n = 0;
  for (const Span& sp : spans) {
    if (sp.gap) continue;
    const Piece& pc = track.pieces[static_cast<std::size_t>(sp.piece)];
    float extra = 0.1f;
    std::shared_ptr<engine::Material> mat = m.road;
    if (pc.type == PieceType::Curve) {
      const float step = std::fabs(pc.angle) / static_cast<float>(pc.segments);
      extra += pc.width * std::tan(glm::radians(step) * 0.5f);
    } else if (pc.type == PieceType::Ramp) {
      extra = 0.3f;
      mat = m.ramp;
    } else if (pc.type == PieceType::Bridge) {
      mat = m.bridge;
    }
    road_box(eng, road, "Piece" + std::to_string(++n), sp.p0, sp.p1, sp.yaw, pc.width, extra, mat);
  }

  engine::GameObject& start = eng.create_object("StartPoint", &root);
  start.transform().set_local_position(track.start + forward_of(track.start_yaw) * 6.f +
                                       glm::vec3(0.f, kCarClearance, 0.f));
  start.transform().set_local_rotation(yaw_pitch(track.start_yaw, 0.f));
  out.start = &start;

  engine::GameObject& coins = eng.create_object("Coins", &root);
  engine::GameObject& hazards = eng.create_object("Hazards", &root);
  int coin_no = 0, checkpoint_no = 0, fire_no = 0;
  for (const Item& it : track.items) {
    glm::vec3 p;
    float yaw = 0.f;
    if (!sample(spans, it.at, p, yaw)) continue;  // validated on load
    const glm::vec3 at = p + side_of(yaw) * it.offset;
    const float width = [&] {
      for (const Span& sp : spans)
        if (it.at >= sp.s0 && it.at <= sp.s1 && !sp.gap)
          return track.pieces[static_cast<std::size_t>(sp.piece)].width;
      return 10.f;
    }();
    switch (it.type) {
      case ItemType::Coin: {
        fx::make_coin(eng, &coins, "Coin" + std::to_string(++coin_no),
                      at + glm::vec3(0.f, 1.2f, 0.f), yaw_pitch(yaw, 0.f));
        break;
      }
      case ItemType::Checkpoint: {
        engine::GameObject& g = gate(eng, root, "Checkpoint" + std::to_string(++checkpoint_no),
                                     "checkpoint", at, yaw, width + 2.f);
        // The spinning marker is a child: the gate's own pose is the respawn pose.
        engine::GameObject& mark =
            game::kit::make_box(eng, &g, "Marker", {0.f, 2.4f, 0.f}, {1.f, 1.f, 1.f}, m.marker,
                                game::kit::BoxKind::Visual);
        mark.add_component<RotateCheckpoint>().rotateY = true;
        break;
      }
      case ItemType::Half:
        gate(eng, root, "Half", "half", at, yaw, width + 2.f);
        break;
      case ItemType::Fire: {
        fx::make_fire(eng, &hazards, "Fire" + std::to_string(++fire_no),
                      at + glm::vec3(0.f, 1.f, 0.f), yaw_pitch(yaw, 0.f));
        break;
      }
      case ItemType::Arrow1:
        out.arrow1 = &arrows(eng, root, "arrow1", at, yaw, m);
        break;
      case ItemType::Arrow2:
        out.arrow2 = &arrows(eng, root, "arrow2", at, yaw, m);
        out.arrow2->set_active(false);
        break;
      case ItemType::Complete: {
        engine::GameObject& g = gate(eng, root, "Finish", "complete", at, yaw, width + 2.f);
        game::kit::make_box(eng, &g, "Banner", {0.f, 3.5f, 0.f}, {width, 0.8f, 0.2f}, m.finish,
                            game::kit::BoxKind::Visual);
        engine::GameObject& anchor = eng.create_object("EndPoint", &root);
        const glm::vec3 spot = at + forward_of(yaw) * kAnchorDistance + side_of(yaw) * kAnchorSide +
                               glm::vec3(0.f, kAnchorHeight, 0.f);
        anchor.transform().set_local_position(spot);
        // Cameras look along their +z (the view flips it onto -z).
        const glm::vec3 eye = spot + glm::vec3(0.f, kFinishCameraLift, 0.f);
        const glm::vec3 look =
            at + forward_of(yaw) * kFinishLookAhead + glm::vec3(0.f, kCarClearance, 0.f) - eye;
        const float look_yaw = glm::degrees(std::atan2(look.x, look.z));
        const float look_down =
            glm::degrees(std::atan2(-look.y, std::sqrt(look.x * look.x + look.z * look.z)));
        anchor.transform().set_local_rotation(yaw_pitch(look_yaw, look_down));
        out.end_anchor = &anchor;
        break;
      }
    }
  }

  auto& route = root.add_component<TrackRoute>();
  route.points = track.route;
  route.timeout = track.timeout;
  return out;
}

}  // namespace level_track
