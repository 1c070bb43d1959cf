// Road pieces are boxes whose top face follows the centreline; curves are runs of boxes turned a
// little each, lengthened so that their outer corners overlap, and rolled into the turn when
// banked. A curve's boxes only carry the car: what is drawn of it is one smooth mesh along the
// arc (curve_surface.h). Every collider is a box (the wheels' fast ray path). Triggers stand tall
// so that the chassis overlaps them (the wheels' rays skip triggers). Pillars, rails, gate posts
// and props are visual only.
#include "game/track/track_builder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/static_batch.h"
#include "game/fx/effects_setup.h"
#include "game/level/MovingArrows.h"
#include "game/level/RotateCheckpoint.h"
#include "game/track/box_kit.h"
#include "game/track/curve_surface.h"
#include "game/track/track_props.h"
#include "game/track/track_route.h"
#include "game/track/track_theme.h"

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
constexpr float kPillarStep = 18.f;      ///< metres of road between pillars
constexpr int kMostPillars = 400;
constexpr float kWallSlope = 50.f;   ///< pipe walls, degrees from the floor
constexpr float kPostHeight = 5.5f;  ///< gate posts above the road
// Arrow signs: boards beside the road at about a driver's eye height, stood up to kSignLead
// metres ahead of the item on its piece.
constexpr float kSignBottom = 1.4f;
constexpr float kSignTop = 3.2f;
constexpr float kSignPost = 0.25f;
constexpr float kSignBoardWidth = 2.4f;
constexpr float kSignGap = 0.4f;  ///< between the road's edge and a board
constexpr float kSignLead = 12.f;
constexpr float kSignMargin = 2.f;  ///< kept clear of the end of the item's piece
// Side of the squares the static parts are merged by: about that much road per draw, and what is
// behind the camera mostly left out.
constexpr float kBatchCell = 80.f;

struct Materials {
  std::shared_ptr<engine::Material> road, bridge, ramp, coin, fire, marker, finish, arrow;
  std::shared_ptr<engine::Material> plank, bump, wall, pillar, rail, post, banner, finish_banner,
      half_banner, sign;
};

// The arrows glow on their dark board whatever the light.
std::shared_ptr<engine::Material> unlit(const char* name, glm::vec4 color) {
  auto mat = std::make_shared<engine::Material>("Unlit");
  mat->set_name(name);
  mat->set_color(color);
  return mat;
}

Materials make_materials(Theme theme) {
  using game::kit::make_material;
  const ThemeLook& l = theme_look(theme);
  return {make_material("Road", l.road, "asphalt"),
          make_material("Bridge", l.bridge, "stripes"),
          make_material("Ramp", l.ramp, "stripes"),
          make_material("Coin", {1.f, 0.82f, 0.1f, 1.f}),
          make_material("Fire", {1.f, 0.35f, 0.05f, 1.f}),
          make_material("Marker", {0.2f, 0.8f, 1.f, 0.7f}),
          make_material("Finish", {1.f, 1.f, 1.f, 1.f}, "checker"),
          unlit("Arrow", {0.25f, 1.f, 0.35f, 1.f}),
          make_material("Plank", l.plank, "stripes"),
          make_material("Bump", {0.95f, 0.95f, 0.95f, 1.f}, "checker"),
          make_material("Wall", l.bridge * glm::vec4(0.8f, 0.8f, 0.8f, 1.f), "stripes"),
          make_material("Pillar", l.pillar, "noise"),
          make_material("Rail", {0.92f, 0.92f, 0.9f, 1.f}),
          make_material("GatePost", {0.95f, 0.95f, 0.98f, 1.f}, "stripes"),
          make_material("GateBanner", {0.1f, 0.65f, 1.f, 1.f}, "stripes"),
          make_material("FinishBanner", {1.f, 1.f, 1.f, 1.f}, "checker"),
          make_material("HalfBanner", {1.f, 0.6f, 0.1f, 1.f}, "stripes"),
          make_material("SignBoard", {0.12f, 0.13f, 0.16f, 1.f})};
}

glm::quat yaw_pitch(float yaw, float pitch) {
  return engine::quat_from_euler_deg({pitch, yaw, 0.f});
}

// The pose of a road box whose top face runs from p0 to p1 along the centre line, rolled by
// `bank` degrees (positive lowers the right-hand edge).
struct Frame {
  glm::vec3 right, up, forward;
  glm::quat rotation() const { return glm::quat_cast(glm::mat3(right, up, forward)); }
};

Frame frame_of(glm::vec3 p0, glm::vec3 p1, float yaw, float bank) {
  const glm::vec3 d = p1 - p0;
  const float len = glm::length(d);
  const glm::vec3 f = len > 1e-6f ? d / len : forward_of(yaw);
  const glm::vec3 r0 = side_of(yaw);
  const glm::vec3 u0 = glm::cross(f, r0);
  const float b = glm::radians(bank);
  const glm::vec3 r = r0 * std::cos(b) - u0 * std::sin(b);
  return {r, glm::cross(f, r), f};
}

engine::GameObject& oriented_box(engine::Engine& eng, engine::GameObject& parent,
                                 const std::string& name, glm::vec3 centre, glm::vec3 size,
                                 const Frame& fr, std::shared_ptr<engine::Material> mat,
                                 game::kit::BoxKind kind = game::kit::BoxKind::Solid) {
  engine::GameObject& box = game::kit::make_box(eng, &parent, name, centre, size, mat, kind);
  box.transform().set_local_rotation(fr.rotation());
  return box;
}

// A road box whose top face runs from p0 to p1 (centre line), `extra` longer for overlap.
void road_box(engine::Engine& eng, engine::GameObject& parent, const std::string& name,
              glm::vec3 p0, glm::vec3 p1, float yaw, float width, float extra,
              std::shared_ptr<engine::Material> mat, float bank = 0.f) {
  const Frame fr = frame_of(p0, p1, yaw, bank);
  const glm::vec3 centre = (p0 + p1) * 0.5f - fr.up * (kRoadThickness * 0.5f);
  oriented_box(eng, parent, name, centre, {width, kRoadThickness, glm::length(p1 - p0) + extra}, fr,
               std::move(mat));
}

// The drawn road of a curve whose first box is `first_box`, from its first span on.
void curve_surface(engine::Engine& eng, engine::GameObject& road, int first_box, const Span& first,
                   const Piece& pc, std::shared_ptr<engine::Material> mat) {
  const float step = pc.angle / static_cast<float>(pc.segments);
  engine::GameObject& go = eng.create_object("Curve" + std::to_string(first_box), &road);
  auto& renderer = go.add_component<engine::MeshRenderer>();
  renderer.mesh = curve_surface_mesh(pc, first.p0, first.yaw - step * 0.5f, kRoadThickness);
  renderer.shared_materials.push_back(std::move(mat));
}

// A hump across the road: two boxes pitched up to the crest and down again.
void bump(engine::Engine& eng, engine::GameObject& parent, const std::string& name, const Span& sp,
          float width, float height, const Materials& m) {
  const glm::vec3 mid = (sp.p0 + sp.p1) * 0.5f + glm::vec3(0.f, height, 0.f);
  road_box(eng, parent, name + "Up", sp.p0, mid, sp.yaw, width, 0.3f, m.bump);
  road_box(eng, parent, name + "Down", mid, sp.p1, sp.yaw, width, 0.3f, m.bump);
}

// A half-pipe's walls: a solid slope up and out from each edge of the floor.
void pipe_walls(engine::Engine& eng, engine::GameObject& parent, const std::string& name,
                const Span& sp, float width, float height, const Materials& m) {
  const float a = glm::radians(kWallSlope);
  const float slope = height / std::sin(a);
  const glm::vec3 mid = (sp.p0 + sp.p1) * 0.5f;
  const glm::vec3 f = glm::normalize(sp.p1 - sp.p0);
  const glm::vec3 up{0.f, 1.f, 0.f};
  for (int side = -1; side <= 1; side += 2) {
    const glm::vec3 out = side_of(sp.yaw) * static_cast<float>(side);
    const glm::vec3 along = out * std::cos(a) + up * std::sin(a);  // up the wall
    const glm::vec3 inner = up * std::cos(a) - out * std::sin(a);  // its face towards the floor
    const glm::vec3 centre =
        mid + out * (width * 0.5f) + along * (slope * 0.5f) - inner * (kRoadThickness * 0.5f);
    oriented_box(eng, parent, name + (side < 0 ? "WallL" : "WallR"), centre,
                 {slope, kRoadThickness, glm::length(sp.p1 - sp.p0) + 0.1f},
                 Frame{along, glm::cross(f, along), f}, m.wall);
  }
}

// Low rails along a bridge's edges (visual: the road's own edge is what a car falls from).
void rails(engine::Engine& eng, engine::GameObject& parent, const std::string& name, const Span& sp,
           float width, const Materials& m) {
  const Frame fr = frame_of(sp.p0, sp.p1, sp.yaw, 0.f);
  const glm::vec3 mid = (sp.p0 + sp.p1) * 0.5f;
  for (int side = -1; side <= 1; side += 2)
    oriented_box(
        eng, parent, name + (side < 0 ? "RailL" : "RailR"),
        mid + fr.right * (static_cast<float>(side) * (width * 0.5f + 0.1f)) + fr.up * 0.45f,
        {0.2f, 0.3f, glm::length(sp.p1 - sp.p0)}, fr, m.rail, game::kit::BoxKind::Visual);
}

// Pillars from the ground up to the road every few metres (not under gaps or ramps' ends).
void pillars(engine::Engine& eng, engine::GameObject& parent, const std::vector<Span>& spans,
             float total, const Track& track, const Materials& m) {
  const float ground = kGroundTop;
  int n = 0;
  // A very long (hand-made) track gets sparser pillars rather than thousands of them.
  const float step = std::max(kPillarStep, total / static_cast<float>(kMostPillars));
  for (float s = step * 0.5f; s < total; s += step) {
    glm::vec3 p;
    float yaw = 0.f;
    if (!sample(spans, s, p, yaw)) continue;
    const float top = p.y - kRoadThickness * 1.5f;
    if (top - ground < 2.f) continue;
    float width = 10.f;
    for (const Span& sp : spans)
      if (!sp.gap && s >= sp.s0 && s <= sp.s1)
        width = track.pieces[static_cast<std::size_t>(sp.piece)].width;
    const float w = std::min(1.8f, width * 0.5f);
    engine::GameObject& pillar = game::kit::make_box(
        eng, &parent, "Pillar" + std::to_string(++n), {p.x, (top + ground) * 0.5f, p.z},
        {std::max(w, width * 0.6f), top - ground, 1.4f}, m.pillar, game::kit::BoxKind::Visual);
    pillar.transform().set_local_rotation(yaw_pitch(yaw, 0.f));
  }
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

// Two posts either side of the road and a banner across the top, in the gate's own frame
// (its origin a car's clearance above the road).
void gate_frame(engine::Engine& eng, engine::GameObject& g, float width, float post, float height,
                const std::string& banner_name, std::shared_ptr<engine::Material> banner,
                const Materials& m) {
  using game::kit::BoxKind;
  const float x = width * 0.5f + post * 0.5f;
  const float y0 = -kCarClearance;
  for (int side = -1; side <= 1; side += 2)
    game::kit::make_box(eng, &g, side < 0 ? "PostL" : "PostR",
                        {static_cast<float>(side) * x, y0 + height * 0.5f, 0.f},
                        {post, height, post}, m.post, BoxKind::Visual);
  game::kit::make_box(eng, &g, banner_name, {0.f, y0 + height - 0.6f, 0.f},
                      {width + post * 2.f, 1.2f, 0.3f}, std::move(banner), BoxKind::Visual);
}

// Direction signs: a board on a post beside each edge of the road (clear of the chase camera,
// which rides over the road behind the car), each with three chevrons pointing ahead stacked
// on the face towards the driver, lit one after another from the bottom up. The object stands
// on the road's centre line; `width` is the road's there.
engine::GameObject& arrows(engine::Engine& eng, engine::GameObject& parent, const char* name,
                           glm::vec3 surface, float yaw, float width, const Materials& m) {
  using game::kit::BoxKind;
  engine::GameObject& a = eng.create_object(name, &parent);
  a.transform().set_local_position(surface);
  a.transform().set_local_rotation(yaw_pitch(yaw, 0.f));
  const float board_y = (kSignBottom + kSignTop) * 0.5f;
  const float board_x = width * 0.5f + kSignGap + kSignBoardWidth * 0.5f;
  for (int side = -1; side <= 1; side += 2) {
    const float x = static_cast<float>(side) * board_x;
    // The post stands behind its board, from the road's height up to the board's top.
    game::kit::make_box(eng, &a, side < 0 ? "PostL" : "PostR", {x, kSignTop * 0.5f, kSignPost},
                        {kSignPost, kSignTop, kSignPost}, m.post, BoxKind::Visual);
    game::kit::make_box(eng, &a, side < 0 ? "BoardL" : "BoardR", {x, board_y, 0.f},
                        {kSignBoardWidth, kSignTop - kSignBottom, 0.15f}, m.sign, BoxKind::Visual);
  }
  auto& mover = a.add_component<MovingArrows>();
  mover.speed = 0.35f;
  const char* names[3] = {"one", "two", "three"};
  engine::Handle<engine::GameObject>* slots[3] = {&mover.one, &mover.two, &mover.three};
  // A chevron is two arms meeting at the top, on the face the driver sees (the boards' -z);
  // each of the three steps lights the same chevron on both boards.
  constexpr float kArm = 1.f, kArmSlope = 28.f, kStep = 0.45f;
  const float half_span = kArm * 0.5f * std::cos(glm::radians(kArmSlope));
  const float half_rise = kArm * 0.5f * std::sin(glm::radians(kArmSlope));
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& chevron = eng.create_object(names[i], &a);
    chevron.transform().set_local_position(
        {0.f, board_y + 0.2f + kStep * (static_cast<float>(i) - 1.f), -0.1f});
    for (int board = -1; board <= 1; board += 2)
      for (int arm = -1; arm <= 1; arm += 2) {
        engine::GameObject& bar = game::kit::make_box(
            eng, &chevron, arm < 0 ? "ArmL" : "ArmR",
            {static_cast<float>(board) * board_x + static_cast<float>(arm) * half_span, -half_rise,
             0.f},
            {kArm, 0.22f, 0.04f}, m.arrow, BoxKind::Visual);
        bar.transform().set_local_rotation(
            engine::quat_from_euler_deg({0.f, 0.f, static_cast<float>(arm) * -kArmSlope}));
      }
    *slots[i] = &chevron;
  }
  return a;
}

// Where an arrow sign stands for an item at `at`: further along the item's own straight (so
// that the sign is ahead of a car starting there, not over it), and the road's width there.
float sign_spot(const std::vector<Span>& spans, const Track& track, float at, glm::vec3& surface,
                float& yaw, float& width) {
  float lead = 0.f;
  width = 10.f;
  for (const Span& sp : spans)
    if (!sp.gap && at >= sp.s0 && at <= sp.s1) {
      lead = std::clamp(sp.s1 - at - kSignMargin, 0.f, kSignLead);
      width = track.pieces[static_cast<std::size_t>(sp.piece)].width;
      break;
    }
  if (!sample(spans, at + lead, surface, yaw)) {
    lead = 0.f;
    sample(spans, at, surface, yaw);
  }
  return lead;
}

}  // namespace

Built build(engine::GameObject& root, const Track& track) {
  engine::Engine& eng = root.engine();
  Materials m = make_materials(track.theme);
  // Chequers the size of a hand across the finish banner, not one smear.
  m.finish_banner->set_texture_scale("_MainTex", {6.f, 1.f});
  Built out;

  float total = 0.f;
  const std::vector<Span> spans = walk(track, &total);
  engine::GameObject& road = eng.create_object("Road", &root);
  int n = 0;
  int curve_segment = 0, last_piece = -1;
  for (const Span& sp : spans) {
    curve_segment = sp.piece == last_piece ? curve_segment + 1 : 0;
    last_piece = sp.piece;
    if (sp.gap) continue;
    const Piece& pc = track.pieces[static_cast<std::size_t>(sp.piece)];
    float extra = 0.1f;
    float bank = 0.f;
    std::shared_ptr<engine::Material> mat = m.road;
    switch (pc.type) {
      case PieceType::Curve: {
        const float step = std::fabs(pc.angle) / static_cast<float>(pc.segments);
        extra += pc.width * std::tan(glm::radians(step) * 0.5f);
        bank = curve_bank(pc, static_cast<float>(curve_segment) + 0.5f);
        if (curve_segment == 0) curve_surface(eng, road, n + 1, sp, pc, m.road);
        mat = nullptr;  // the smooth surface is drawn instead
        break;
      }
      case PieceType::Ramp:
        extra = 0.3f;
        mat = m.ramp;
        break;
      case PieceType::Bridge:
        mat = m.bridge;
        break;
      case PieceType::Plank:
        mat = m.plank;
        break;
      default:
        break;
    }
    const std::string name = "Piece" + std::to_string(++n);
    road_box(eng, road, name, sp.p0, sp.p1, sp.yaw, pc.width, extra, mat, bank);
    if (pc.type == PieceType::Bump) bump(eng, road, name, sp, pc.width, pc.height, m);
    if (pc.type == PieceType::Pipe) pipe_walls(eng, road, name, sp, pc.width, pc.height, m);
    if (pc.type == PieceType::Bridge) rails(eng, road, name, sp, pc.width, m);
  }
  engine::GameObject& supports = eng.create_object("Pillars", &root);
  pillars(eng, supports, spans, total, track, m);
  build_props(root, track, spans);

  auto& theme = root.add_component<TrackTheme>();
  theme.theme = track.theme;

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
        gate_frame(eng, g, width + 1.f, 0.5f, kPostHeight, "Flag", m.banner, m);
        break;
      }
      case ItemType::Half: {
        engine::GameObject& g = gate(eng, root, "Half", "half", at, yaw, width + 2.f);
        // Thinner posts than a checkpoint's, but the banner as high: the chase camera rides
        // about 3.5 m above the road, and a lower banner swept through the picture.
        gate_frame(eng, g, width + 1.f, 0.35f, kPostHeight, "Flag", m.half_banner, m);
        break;
      }
      case ItemType::Fire: {
        fx::make_fire(eng, &hazards, "Fire" + std::to_string(++fire_no),
                      at + glm::vec3(0.f, 1.f, 0.f), yaw_pitch(yaw, 0.f));
        break;
      }
      case ItemType::Arrow1:
      case ItemType::Arrow2: {
        glm::vec3 spot;
        float spot_yaw = 0.f, spot_width = 10.f;
        sign_spot(spans, track, it.at, spot, spot_yaw, spot_width);
        const bool first = it.type == ItemType::Arrow1;
        engine::GameObject& a =
            arrows(eng, root, first ? "arrow1" : "arrow2", spot + side_of(spot_yaw) * it.offset,
                   spot_yaw, spot_width, m);
        (first ? out.arrow1 : out.arrow2) = &a;
        if (!first) a.set_active(false);
        break;
      }
      case ItemType::Complete: {
        engine::GameObject& g = gate(eng, root, "Finish", "complete", at, yaw, width + 2.f);
        // The arch: thick posts, the chequered banner across the top, a chequered line on the
        // road (just above it, so it never fights the road's top face).
        gate_frame(eng, g, width + 1.f, 1.f, kPostHeight + 1.f, "Banner", m.finish_banner, m);
        game::kit::make_box(eng, &g, "Line", {0.f, -kCarClearance + 0.03f, 0.f},
                            {width, 0.04f, 1.6f}, m.finish, game::kit::BoxKind::Visual);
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

void batch_static(engine::GameObject& root) {
  for (const char* part : {"Road", "Pillars", "Props"})
    for (const auto& child : root.children())
      if (child->name() == part)
        engine::combine_static(*child, std::string(part) + "Batch", kBatchCell);
}

}  // namespace level_track
