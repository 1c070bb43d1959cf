/*
 * Scatters scenery around a track and gathers it under one "Props" object. build_props finds the
 * bounds and highest point of the spans, seeds a Dice from the track's name and tries random
 * spots, keeping those far enough from the centreline. Each kept spot gets an object with a random
 * heading, which the theme's prop function fills through part. The prop functions share that one
 * Dice, so adding or dropping a draw shifts the props after it. Night tracks get lamp posts last,
 * spaced by distance without the Dice.
 */
#include "game/track/track_props.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/render.h"
#include "game/track/box_kit.h"

namespace level_track {

namespace {

using game::kit::BoxKind;
using game::kit::make_material;

// A small deterministic generator: the same level always gets the same scenery.
class Dice {
 public:
  // Folds the seed in byte by byte, so character order matters. The unsigned cast keeps a
  // character above 127 from being sign-extended into the upper bits where char is signed.
  explicit Dice(const std::string& seed) {
    for (char c : seed) state_ = (state_ ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
  }
  // Advances the state, wrapping modulo 2^64, and keeps its top 24 bits. A float holds those
  // exactly, so u runs from 0 to just under 1: lo 20, hi 45 and u 0.5 give 32.5.
  float uniform(float lo, float hi) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    const float u = static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
    return lo + (hi - lo) * u;
  }
  // Index from 0 to n - 1, for n of at least 1. The cast truncates, so 2.7 gives 2; the min
  // catches a draw that float rounding lifts to n itself.
  int pick(int n) { return std::min(n - 1, static_cast<int>(uniform(0.f, static_cast<float>(n)))); }

 private:
  std::uint64_t state_ = 1469598103934665603ull;
};

struct Kit {
  engine::Engine& eng;
  engine::GameObject& parent;
  std::shared_ptr<engine::Mesh> cylinder, sphere;
};

engine::GameObject& part(Kit& k, engine::GameObject& under, const char* name, glm::vec3 at,
                         glm::vec3 size, const std::shared_ptr<engine::Material>& mat,
                         const std::shared_ptr<engine::Mesh>& mesh = nullptr) {
  engine::GameObject& go = game::kit::make_box(k.eng, &under, name, at, size, mat, BoxKind::Visual);
  if (mesh)
    if (auto* r = go.get_component<engine::MeshRenderer>()) r->mesh = mesh;
  return go;
}

// Horizontal distance from p to the nearest road span.
float clearance(const std::vector<Span>& spans, glm::vec2 p) {
  float best = 1e30f;
  for (const Span& sp : spans) {
    const glm::vec2 a(sp.p0.x, sp.p0.z), b(sp.p1.x, sp.p1.z);
    const glm::vec2 ab = b - a;
    // Projects p onto the span and clamps to its ends. For a span from (0, 0) to (0, 10), p = (3,
    // 14) gives 1.4, clamped to 1, and so a distance of 5. The 1e-6 floor avoids dividing by zero
    // on a span with no horizontal length.
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.f, 1.f);
    best = std::min(best, glm::length(p - (a + ab * t)));
  }
  return best;
}

// Material slots whose meaning depends on the theme: d is a container colour in the harbour, a
// rock in the desert and a mast in the sky city. palette and the prop functions must change
// together.
struct Palette {
  std::shared_ptr<engine::Material> a, b, c, d, e;
};

void harbour_prop(Kit& k, engine::GameObject& o, Dice& dice, const Palette& p, float top) {
  const float g = kGroundTop;
  if (dice.uniform(0.f, 1.f) < 0.2f) {
    // A crane: tower, jib, counter-weight and cab, tall enough to stand over the road.
    const float h = top - g + dice.uniform(8.f, 20.f);
    // The tower's head is at g + h, 8 to 20 m above the highest road point. The jib, 30 m long and
    // centred 9 m out, runs from 6 m behind the tower to 24 m ahead.
    part(k, o, "Tower", {0.f, g + h * 0.5f, 0.f}, {2.2f, h, 2.2f}, p.a);
    part(k, o, "Jib", {9.f, g + h, 0.f}, {30.f, 1.6f, 1.6f}, p.a);
    part(k, o, "Counter", {-7.f, g + h - 1.2f, 0.f}, {4.f, 3.f, 3.f}, p.e);
    part(k, o, "Cab", {1.6f, g + h - 2.f, 0.f}, {2.4f, 2.f, 2.4f}, p.e);
    return;
  }
  // A pier with a stack of containers.
  part(k, o, "Pier", {0.f, g + 0.8f, 0.f}, {22.f, 1.6f, 30.f}, p.e);
  const std::shared_ptr<engine::Material>* colours[3] = {&p.b, &p.c, &p.d};
  const int rows = 2 + dice.pick(3);
  for (int i = 0; i < rows; ++i) {
    const float x = -6.f + 4.f * static_cast<float>(i);
    const int high = 1 + dice.pick(4);
    // The centre sits half the stack's height above the pier's top: three high is 8.4 m tall,
    // centred at g + 5.8, with its bottom at g + 1.6.
    part(k, o, "Containers", {x, g + 1.6f + 1.4f * static_cast<float>(high), 0.f},
         {3.f, 2.8f * static_cast<float>(high), 13.f}, *colours[dice.pick(3)]);
  }
}

void desert_prop(Kit& k, engine::GameObject& o, Dice& dice, const Palette& p, float top) {
  const float g = kGroundTop;
  const float r = dice.uniform(0.f, 1.f);
  if (r < 0.3f) {
    // A mesa: a flat-topped rock with a darker cap.
    const float h = dice.uniform(0.3f, 0.9f) * (top - g);
    const float w = dice.uniform(16.f, 30.f);
    part(k, o, "Mesa", {0.f, g + h * 0.5f, 0.f}, {w, h, w * dice.uniform(0.6f, 1.2f)}, p.a);
    part(k, o, "Cap", {0.f, g + h + 1.f, 0.f}, {w * 1.08f, 2.f, w * 0.9f}, p.b);
  } else if (r < 0.7f) {
    // A cactus: a trunk and two arms.
    const float h = dice.uniform(10.f, 22.f);
    part(k, o, "Trunk", {0.f, g + h * 0.5f, 0.f}, {2.4f, h, 2.4f}, p.c, k.cylinder);
    part(k, o, "ArmL", {-2.6f, g + h * 0.62f, 0.f}, {1.6f, h * 0.35f, 1.6f}, p.c, k.cylinder);
    part(k, o, "ArmR", {2.6f, g + h * 0.48f, 0.f}, {1.6f, h * 0.3f, 1.6f}, p.c, k.cylinder);
    part(k, o, "Elbows", {0.f, g + h * 0.4f, 0.f}, {6.f, 1.4f, 1.4f}, p.c);
  } else {
    const float s = dice.uniform(6.f, 16.f);
    part(k, o, "Rock", {0.f, g + s * 0.3f, 0.f}, {s, s * 0.6f, s * 0.8f}, p.d, k.sphere);
  }
}

// Stacks the parts end to end: the walls stop at g + h, the roof fills the next 2 m, and the mast
// runs from there to g + h + 14.
void tower(Kit& k, engine::GameObject& o, Dice& dice, const Palette& p, float h, float w) {
  const float g = kGroundTop;
  part(k, o, "Tower", {0.f, g + h * 0.5f, 0.f}, {w, h, w * dice.uniform(0.7f, 1.2f)},
       dice.uniform(0.f, 1.f) < 0.5f ? p.a : p.b);
  part(k, o, "Roof", {0.f, g + h + 1.f, 0.f}, {w * 0.7f, 2.f, w * 0.7f}, p.c);
  part(k, o, "Mast", {0.f, g + h + 8.f, 0.f}, {0.5f, 12.f, 0.5f}, p.d);
}

void skycity_prop(Kit& k, engine::GameObject& o, Dice& dice, const Palette& p, float top) {
  if (dice.uniform(0.f, 1.f) < 0.7f) {
    tower(k, o, dice, p, top - kGroundTop + dice.uniform(-20.f, 70.f), dice.uniform(12.f, 26.f));
    return;
  }
  // A cloud bank swelling out of the cloud floor between the towers. Hung at a height taken from
  // the road's top it floated in mid-air, a flat white disc beside the buildings.
  const float s = dice.uniform(20.f, 45.f);
  (void)dice.uniform(25.f, 45.f);  // keeps the props after this one where they were
  const float h = s * 0.18f;
  // Partly sunk into the ground: at s = 40, h is 7.2 and the centre is 1.44 above kGroundTop, so
  // the shape's box reaches from 2.16 below it to 5.04 above.
  part(k, o, "Cloud", {0.f, kGroundTop + h * 0.2f, 0.f}, {s, h, s * 0.6f}, p.e, k.sphere);
}

void night_prop(Kit& k, engine::GameObject& o, Dice& dice, const Palette& p, float top) {
  tower(k, o, dice, p, top - kGroundTop + dice.uniform(-30.f, 50.f), dice.uniform(10.f, 22.f));
}

std::shared_ptr<engine::Material> unlit(const char* name, glm::vec4 c, const char* pattern) {
  auto mat = std::make_shared<engine::Material>("Unlit");
  mat->set_name(name);
  mat->set_color(c);
  if (*pattern) mat->set_texture("_MainTex", std::make_shared<engine::ProceduralTexture>(pattern));
  return mat;
}

// Rows and columns of windows rather than a few wide bands on a tall tower.
std::shared_ptr<engine::Material> windows(std::shared_ptr<engine::Material> mat) {
  mat->set_texture_scale("_MainTex", {3.f, 8.f});
  return mat;
}

// Slot order follows what each theme's prop function reads. Desert can leave e null because
// desert_prop doesn't use it; at night d colours both the tower masts and the lamps.
Palette palette(Theme theme) {
  switch (theme) {
    case Theme::Harbour:
      return {make_material("CraneSteel", {0.95f, 0.7f, 0.1f, 1.f}),
              make_material("ContainerRed", {0.75f, 0.18f, 0.12f, 1.f}, "stripes"),
              make_material("ContainerBlue", {0.15f, 0.35f, 0.7f, 1.f}, "stripes"),
              make_material("ContainerGreen", {0.2f, 0.55f, 0.3f, 1.f}, "stripes"),
              make_material("PierConcrete", {0.55f, 0.55f, 0.52f, 1.f}, "noise")};
    case Theme::Desert:
      return {make_material("Sandstone", {0.78f, 0.45f, 0.26f, 1.f}, "noise"),
              make_material("SandstoneCap", {0.58f, 0.3f, 0.18f, 1.f}, "noise"),
              make_material("Cactus", {0.25f, 0.55f, 0.22f, 1.f}, "stripes"),
              make_material("Rock", {0.6f, 0.5f, 0.42f, 1.f}, "noise"), nullptr};
    case Theme::SkyCity:
      return {windows(make_material("GlassBlue", {0.45f, 0.65f, 0.9f, 1.f}, "grid")),
              windows(make_material("GlassSilver", {0.8f, 0.84f, 0.9f, 1.f}, "grid")),
              make_material("Roof", {0.35f, 0.38f, 0.45f, 1.f}),
              make_material("Mast", {0.9f, 0.2f, 0.2f, 1.f}),
              make_material("Cloud", {1.f, 1.f, 1.f, 1.f})};
    case Theme::Night: {
      // Windows glow: unlit, so the towers read against the dark sky.
      return {windows(unlit("WindowsWarm", {0.55f, 0.45f, 0.25f, 1.f}, "grid")),
              windows(unlit("WindowsCool", {0.25f, 0.35f, 0.55f, 1.f}, "grid")),
              make_material("RoofDark", {0.1f, 0.1f, 0.14f, 1.f}),
              unlit("LampGlow", {1.f, 0.9f, 0.55f, 1.f}, ""),
              make_material("LampPost", {0.25f, 0.25f, 0.3f, 1.f})};
    }
  }
  return {};
}

// Lamp posts at the road's edges at night, alternating sides.
void lamp_posts(Kit& k, const Track& track, const std::vector<Span>& spans, const Palette& p) {
  float total = 0.f;
  for (const Span& sp : spans) total = std::max(total, sp.s1);
  engine::GameObject& lamps = k.eng.create_object("Lamps", &k.parent);
  int side = 1;
  // Spacing is 30 m up to a 6000 m track, then grows to hold the count near 200: 9000 m gives 45 m
  // steps.
  const float step = std::max(30.f, total / 200.f);
  // The side flips in the loop's step, so it also changes where a gap skips a post.
  for (float s = 15.f; s < total; s += step, side = -side) {
    glm::vec3 at;
    float yaw = 0.f;
    if (!sample(spans, s, at, yaw)) continue;
    float width = 10.f;
    for (const Span& sp : spans)
      if (!sp.gap && s >= sp.s0 && s <= sp.s1)
        width = track.pieces[static_cast<std::size_t>(sp.piece)].width;
    const glm::vec3 foot = at + side_of(yaw) * (static_cast<float>(side) * (width * 0.5f + 0.6f));
    engine::GameObject& post = k.eng.create_object("Lamp", &lamps);
    post.transform().set_local_position(foot);
    post.transform().set_local_rotation(engine::quat_from_euler_deg({0.f, yaw, 0.f}));
    part(k, post, "Post", {0.f, 2.5f, 0.f}, {0.25f, 5.f, 0.25f}, p.e);
    // The minus sign hangs the light back towards the road: on a 10 m road the post stands 5.6 m
    // from the centreline and the light is centred at 5 m, above the edge.
    part(k, post, "Light", {-static_cast<float>(side) * 0.6f, 5.f, 0.f}, {1.4f, 0.35f, 0.6f}, p.d);
  }
}

}  // namespace

void build_props(engine::GameObject& root, const Track& track, const std::vector<Span>& spans) {
  engine::Engine& eng = root.engine();
  engine::GameObject& props = eng.create_object("Props", &root);
  Kit k{eng, props, engine::cylinder_mesh(8), engine::sphere_mesh(5, 8)};
  const Palette p = palette(track.theme);
  // Without spans the bounds below would keep their inverted start values, so an empty track gets
  // just the empty Props object.
  if (spans.empty()) return;

  glm::vec2 lo(1e30f), hi(-1e30f);
  float top = -1e30f;
  for (const Span& sp : spans) {
    for (const glm::vec3& q : {sp.p0, sp.p1}) {
      lo = glm::min(lo, glm::vec2(q.x, q.z));
      hi = glm::max(hi, glm::vec2(q.x, q.z));
      top = std::max(top, q.y);
    }
  }
  constexpr float kMargin = 70.f;
  // Towers stand further off than the harbour's and desert's smaller props: a wall of them
  // either side of the road would hide the track ahead.
  const bool towers = track.theme == Theme::SkyCity || track.theme == Theme::Night;
  // Measured from the centreline to the prop's origin, so a wider road or a bigger prop eats into
  // it.
  const float min_clearance = towers ? 42.f : 28.f;
  // The margin leaves room beside a track with no sideways extent: a straight one along z at x = 0
  // gets x from -70 to 70, of which towers can use the outer 28 m on each side.
  lo -= kMargin;
  hi += kMargin;
  Dice dice(track.name);
  int placed = 0;
  // A bounded number of tries: a track that fills its box leaves fewer props, never a hang.
  for (int tries = 0; tries < kPropCount * 8 && placed < kPropCount; ++tries) {
    const glm::vec2 at(dice.uniform(lo.x, hi.x), dice.uniform(lo.y, hi.y));
    if (clearance(spans, at) < min_clearance) continue;
    engine::GameObject& o = eng.create_object("Prop" + std::to_string(++placed), &props);
    // The y of at carries z. The object stays at height 0 because its parts add kGroundTop
    // themselves.
    o.transform().set_local_position({at.x, 0.f, at.y});
    o.transform().set_local_rotation(
        engine::quat_from_euler_deg({0.f, dice.uniform(0.f, 360.f), 0.f}));
    switch (track.theme) {
      case Theme::Harbour:
        harbour_prop(k, o, dice, p, top);
        break;
      case Theme::Desert:
        desert_prop(k, o, dice, p, top);
        break;
      case Theme::SkyCity:
        skycity_prop(k, o, dice, p, top);
        break;
      case Theme::Night:
        night_prop(k, o, dice, p, top);
        break;
    }
  }
  if (track.theme == Theme::Night) lamp_posts(k, track, spans, p);
}

}  // namespace level_track
