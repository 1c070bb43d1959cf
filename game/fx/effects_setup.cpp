/*
 * Assembles the level's effects from primitive meshes, materials and components at load time. The
 * local helpers material(), shape() and trigger() do the common work: an item is a trigger box at
 * unit scale with purely visual children under it. The builders mostly link parts by handles or
 * pointers: coin parts to their parent's spinner, flames and puffs to their fire, crash effects to
 * the pools. Hence make_effect_pools() has to come before add_crash_effects(), which copies the
 * pool pointers, and before add_celebration(), which takes a pool by reference.
 */
#include "game/fx/effects_setup.h"

#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "game/fx/CarShadow.h"
#include "game/fx/CoinSpin.h"
#include "game/fx/Explosion.h"
#include "game/fx/FireFlicker.h"
#include "game/fx/Firework.h"
#include "game/fx/ParticlePool.h"
#include "game/fx/SkidMarks.h"

namespace fx {

namespace {

constexpr float kPi = 3.14159265f;

// Makes a new material on each call, so two coins or two fires share none; the parts of one item
// share theirs unless a renderer takes its own copy.
std::shared_ptr<engine::Material> material(const char* name, const char* shader, glm::vec4 color) {
  auto m = std::make_shared<engine::Material>(shader);
  m->set_name(name);
  m->set_color(color);
  return m;
}

// Adds no collider, so such a part never blocks the car. The material is shared with the caller,
// not copied: recolouring it changes every part that uses it.
engine::GameObject& shape(engine::Engine& eng, engine::GameObject& parent, const char* name,
                          std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> mat,
                          glm::vec3 position, glm::vec3 scale) {
  engine::GameObject& go = eng.create_object(name, &parent);
  go.transform().set_local_position(position);
  go.transform().set_local_scale(scale);
  auto& r = go.add_component<engine::MeshRenderer>();
  r.mesh = std::move(mesh);
  r.shared_materials.push_back(std::move(mat));
  r.cast_shadows = false;
  return go;
}

// A low six-sided cone standing on the origin, one unit high: a flame tongue.
std::shared_ptr<engine::Mesh> flame_mesh() {
  // Built on the first call and kept, so all flames of all fires draw the same mesh.
  static std::shared_ptr<engine::Mesh> cached = [] {
    engine::Mesh m;
    m.name = "Flame";
    constexpr int kSides = 6;
    // Seven columns for six sides: the last repeats the first position with u = 1, so the texture
    // coordinate does not run backwards across the closing side.
    for (int i = 0; i <= kSides; ++i) {
      const float a = static_cast<float>(i) / kSides * 2.f * kPi;
      // The upward 0.45 is close to the true slope of this cone, radius 0.5 over height 1.
      const glm::vec3 n(std::cos(a), 0.45f, std::sin(a));
      m.positions.push_back({std::cos(a) * 0.5f, 0.f, std::sin(a) * 0.5f});
      m.normals.push_back(glm::normalize(n));
      m.uvs.push_back({static_cast<float>(i) / kSides, 0.f});
      m.positions.push_back({0.f, 1.f, 0.f});
      m.normals.push_back(glm::normalize(n));
      m.uvs.push_back({static_cast<float>(i) / kSides, 1.f});
    }
    for (int i = 0; i < kSides; ++i) {
      const auto b = static_cast<std::uint32_t>(2 * i);
      // Vertices alternate foot and tip, so side i takes foot 2i, tip 2i + 1 and next foot 2i + 2;
      // the last side uses 10, 11, 12. The tips coincide, so one triangle per side is enough, and
      // the underside stays open.
      m.indices.insert(m.indices.end(), {b, b + 1, b + 2});
    }
    return engine::make_mesh(std::move(m));
  }();
  return cached;
}

// The size goes into the collider and not into the object's scale, so visuals added as children
// are not stretched by it.
engine::GameObject& trigger(engine::Engine& eng, engine::GameObject* parent, std::string name,
                            glm::vec3 position, glm::quat rotation, glm::vec3 size,
                            const char* tag) {
  engine::GameObject& go = eng.create_object(std::move(name), parent);
  go.transform().set_local_position(position);
  go.transform().set_local_rotation(rotation);
  auto& box = go.add_component<engine::BoxCollider>();
  box.size = size;
  box.is_trigger = true;
  go.set_tag(tag);
  return go;
}

}  // namespace

engine::GameObject& make_coin(engine::Engine& eng, engine::GameObject* parent, std::string name,
                              glm::vec3 position, glm::quat rotation) {
  const auto gold = material("CoinGold", "Standard", {1.f, 0.78f, 0.12f, 1.f});
  const auto face = material("CoinFace", "Unlit", {1.f, 0.9f, 0.35f, 1.f});
  engine::GameObject& coin =
      trigger(eng, parent, std::move(name), position, rotation, {1.2f, 1.2f, 0.3f}, "coin");
  // An empty object between the trigger and the visuals: turning it spins the disc while the
  // trigger box keeps its rotation.
  engine::GameObject& spin = eng.create_object("Spin", &coin);
  // Without a parent there is no spinner, and the parts below get no CoinSpinPart.
  CoinSpin* spinner = parent ? parent->get_component<CoinSpin>() : nullptr;
  if (parent && !spinner) spinner = &parent->add_component<CoinSpin>();
  // The disc stands on its edge: a flat cylinder turned so that its faces look along the road.
  engine::GameObject& disc = shape(eng, spin, "Disc", engine::cylinder_mesh(16), gold,
                                   {0.f, 0.f, 0.f}, {1.1f, 0.16f, 1.1f});
  // The quarter turn about x brings the cylinder's axis from y to the coin's z, the thin side of
  // the trigger box. The inset below is a child of the disc and inherits turn and scale: 0.7 * 1.1
  // = 0.77 wide, and 0.184 against the disc's 0.16 in thickness, so one inset shows on both faces.
  disc.transform().set_local_euler_angles({90.f, 0.f, 0.f});
  // A brighter inset on each face reads as an embossed coin from afar.
  engine::GameObject& inset = shape(eng, disc, "Face", engine::cylinder_mesh(12), face,
                                    {0.f, 0.f, 0.f}, {0.7f, 1.15f, 0.7f});
  // Either part drawn turns the coin (the inset stands a little proud of the disc's faces).
  if (spinner)
    for (engine::GameObject* part : {&disc, &inset}) {
      auto& p = part->add_component<CoinSpinPart>();
      p.group = engine::Handle<CoinSpin>(*spinner);
      p.spin = engine::Handle<engine::GameObject>(spin);
      // Taken before anything has turned `spin`, so it is the unturned pose.
      p.rest = spin.transform().local_rotation();
    }
  return coin;
}

engine::GameObject& make_fire(engine::Engine& eng, engine::GameObject* parent, std::string name,
                              glm::vec3 position, glm::quat rotation) {
  const auto deep = material("FlameDeep", "Unlit", {0.95f, 0.28f, 0.03f, 0.85f});
  const auto outer = material("FlameOuter", "Unlit", {1.f, 0.55f, 0.08f, 0.9f});
  const auto inner = material("FlameInner", "Unlit", {1.f, 0.92f, 0.4f, 0.95f});
  const auto embers = material("Embers", "Standard", {0.18f, 0.08f, 0.05f, 1.f});
  const auto smoke = material("Smoke", "Unlit", {0.25f, 0.25f, 0.27f, 0.4f});
  // The trigger stands on the road like the hazard box it replaces: its centre 1 m up.
  engine::GameObject& fire =
      trigger(eng, parent, std::move(name), position, rotation, {2.f, 2.f, 2.f}, "fire");
  auto& flicker = fire.add_component<FireFlicker>();
  // Heights are relative to the trigger's centre 1 m up, so -0.95 puts the embers 5 cm above the
  // road.
  shape(eng, fire, "Embers", engine::cylinder_mesh(8), embers, {0.f, -0.95f, 0.f},
        {2.2f, 0.12f, 2.2f});
  // A deep red core, orange tongues around it and yellow ones licking up at its foot.
  struct Tongue {
    glm::vec3 at;
    glm::vec3 size;
    // Points at the local materials above, which outlive this array; shape() receives its own
    // shared reference.
    const std::shared_ptr<engine::Material>* mat;
  };
  // Every tongue has its foot at -1, on the road, and its y size is its height because the mesh is
  // one unit high. The tallest, 2.3, ends 1.3 above the trigger's centre.
  const Tongue tongues[] = {{{0.f, -1.f, 0.f}, {1.5f, 2.3f, 1.5f}, &deep},
                            {{-0.6f, -1.f, 0.35f}, {0.9f, 1.7f, 0.9f}, &outer},
                            {{0.55f, -1.f, -0.3f}, {1.f, 1.9f, 1.f}, &outer},
                            {{0.2f, -1.f, 0.6f}, {0.8f, 1.5f, 0.8f}, &outer},
                            {{0.3f, -1.f, -0.55f}, {0.6f, 1.3f, 0.6f}, &inner},
                            {{-0.45f, -1.f, -0.4f}, {0.55f, 1.1f, 0.55f}, &inner}};
  for (const Tongue& t : tongues) {
    engine::GameObject& flame = shape(eng, fire, "Flame", flame_mesh(), *t.mat, t.at, t.size);
    // Each part refers back to its fire's flicker, while the flicker lists its flames and puffs in
    // separate vectors; a new part needs both links.
    flame.add_component<FirePart>().fire = engine::Handle<FireFlicker>(flicker);
    flicker.flames.emplace_back(flame);
  }
  for (int i = 0; i < 4; ++i) {
    engine::GameObject& puff = shape(eng, fire, "Smoke", engine::sphere_mesh(5, 8), smoke,
                                     {0.f, 1.f, 0.f}, glm::vec3(1.f));
    puff.get_component<engine::MeshRenderer>()->material();  // each puff fades on its own copy
    puff.add_component<FirePart>().fire = engine::Handle<FireFlicker>(flicker);
    flicker.puffs.emplace_back(puff);
  }
  // The puffs start near the flames' tips (the trigger's centre is 1 m above the road).
  flicker.flame_height = 2.4f;
  flicker.smoke_height = 5.f;
  return fire;
}

// The returned struct holds plain pointers and does not keep the pools alive.
EffectPools make_effect_pools(engine::Engine& eng) {
  engine::GameObject& root = eng.create_object("Effects");
  EffectPools p;
  // One sphere mesh serves both the fireballs and the crash smoke; the other pools pass no mesh
  // and take the default.
  const auto ball = engine::sphere_mesh(6, 10);
  p.fireball = &make_particle_pool(eng, &root, "Fireball", 12, "Unlit", ball);
  p.debris = &make_particle_pool(eng, &root, "Debris", 40, "Unlit");
  p.smoke = &make_particle_pool(eng, &root, "CrashSmoke", 24, "Unlit", ball);
  p.sparkle = &make_particle_pool(eng, &root, "Sparkle", 48, "Unlit");
  p.celebration = &make_particle_pool(eng, &root, "Celebration", 112, "Unlit");
  return p;
}

CrashEffects add_crash_effects(engine::Engine& eng, engine::GameObject& car,
                               const EffectPools& pools) {
  CrashEffects out;
  // The first pass builds the blast and the second the smoke. They differ only in name and style
  // and draw from the same three pools.
  for (int i = 0; i < 2; ++i) {
    engine::GameObject& go = eng.create_object(i == 0 ? "Explosion" : "Particles", &car);
    go.transform().set_local_position({0.f, 1.f, 0.f});
    auto& e = go.add_component<Explosion>();
    e.style = i == 0 ? Explosion::Style::Blast : Explosion::Style::Smoke;
    e.fireball = pools.fireball;
    e.debris = pools.debris;
    e.smoke = pools.smoke;
    // Comes after the style and pools are set, so these are in place whenever the object is
    // switched on to play.
    go.set_active(false);
    (i == 0 ? out.blast : out.smoke) = &go;
  }
  return out;
}

void add_car_marks(engine::Engine& eng, const std::vector<engine::GameObject*>& cars,
                   int skid_capacity) {
  const auto rubber = material("SkidMark", "Unlit", {0.03f, 0.03f, 0.035f, 0.85f});
  // All car shadows share this one material, unlike the strips, which each get a copy.
  const auto shade = material("CarShadow", "Unlit", {0.f, 0.f, 0.f, 0.5f});
  // Must stay unmoved at the origin: SkidMarks::lay() writes world positions into the strips'
  // local transforms.
  engine::GameObject& holder = eng.create_object("CarMarks");
  engine::GameObject& skids = eng.create_object("SkidMarks", &holder);
  // One car drives at a time: the cars share the ring of strips.
  const auto strips = make_skid_strips(eng, skids, skid_capacity, rubber);
  for (engine::GameObject* car : cars) {
    // Copies the list of handles, not the quads: each car steps through the ring with its own
    // counter, starting at slot 0.
    car->add_component<SkidMarks>().strips = strips;
    // An ellipse (a flattened disc) reads as a soft shadow better than a box would.
    engine::GameObject& patch =
        shape(eng, holder, (car->name() + "Shadow").c_str(), engine::cylinder_mesh(16), shade,
              {0.f, 0.f, 0.f}, {1.f, 0.02f, 1.f});
    patch.set_active(false);
    // The patch hangs under the holder and not under the car, so it does not inherit the car's
    // tilt.
    car->add_component<CarShadow>().patch = patch;
  }
}

// A null pool makes this a no-op, so a caller without a sparkle pool need not check.
void coin_sparkle(ParticlePool* pool, glm::vec3 position) {
  if (!pool) return;
  Burst b;
  b.origin = position;
  b.origin_jitter = 0.3f;
  b.velocity = {0.f, 2.f, 0.f};
  b.speed_jitter = 4.5f;
  b.life = 0.45f;
  b.life_jitter = 0.2f;
  b.size_start = 0.22f;
  b.size_end = 0.02f;
  b.color_start = {1.f, 0.97f, 0.6f, 1.f};
  // Zero alpha and an end size of 0.02 let the sparks shrink and fade out instead of vanishing
  // abruptly.
  b.color_end = {1.f, 0.8f, 0.2f, 0.f};
  b.drag = 2.f;
  b.spin = 720.f;
  pool->emit(b, 12);
}

void add_celebration(engine::GameObject& fireworks,
                     const std::vector<engine::Handle<engine::GameObject>>& cars,
                     ParticlePool& pool) {
  // Ahead of the stopping car and to both sides, high enough to stand against the sky.
  const glm::vec3 offsets[] = {
      {-5.f, 3.5f, 6.f}, {5.f, 4.f, 9.f}, {-1.f, 5.f, 12.f}, {2.5f, 3.5f, 3.f}};
  const glm::vec4 colors[] = {{1.f, 0.3f, 0.25f, 1.f},
                              {0.3f, 0.8f, 1.f, 1.f},
                              {1.f, 0.85f, 0.25f, 1.f},
                              {0.5f, 1.f, 0.4f, 1.f}};
  // The limit of 4 matches the lengths of `offsets` and `colors`; raise it only together with
  // both. Further children stay as they are, still visible and without a Firework.
  for (std::size_t i = 0; i < fireworks.child_count() && i < 4; ++i) {
    engine::GameObject* launcher = fireworks.child(i);
    // Only the renderer is switched off: the launcher object itself stays active to carry its
    // Firework.
    if (auto* r = launcher->get_component<engine::MeshRenderer>()) r->set_enabled(false);
    auto& f = launcher->add_component<Firework>();
    f.cars = cars;
    f.pool = pool;
    f.offset = offsets[i];
    f.color = colors[i];
    // Staggers the launchers at 0, 0.3, 0.6 and 0.9, so they do not all share one start.
    f.delay = 0.3f * static_cast<float>(i);
  }
}

}  // namespace fx
