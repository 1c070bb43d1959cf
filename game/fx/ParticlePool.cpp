/*
 * Builds a set of inactive mesh objects up front, then animates the awake ones by hand.
 * make_particle_pool() creates the pool and calls fill(), which must come before emit() can wake
 * anything. emit() copies a Burst into each particle it wakes, so the caller's Burst can change
 * afterwards, and Update() moves, scales and tints them until their age reaches their life. The
 * awake flag, the object's active state and live_ change together, in emit() and sleep().
 */
#include "game/fx/ParticlePool.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include "engine/engine.h"
#include "engine/render.h"

namespace fx {

void ParticlePool::fill(int capacity, std::shared_ptr<engine::Mesh> mesh,
                        const std::string& shader) {
  auto shared = std::make_shared<engine::Material>(shader);
  shared->set_name(game_object().name());
  shared->set_color(glm::vec4(1.f));
  particles_.reserve(particles_.size() + static_cast<std::size_t>(capacity));
  for (int i = 0; i < capacity; ++i) {
    engine::GameObject& go = engine().create_object("Particle", &game_object());
    auto& r = go.add_component<engine::MeshRenderer>();
    r.mesh = mesh;
    r.shared_materials.push_back(shared);
    r.cast_shadows = false;
    Particle p;
    p.object = &go;
    // The particle keeps raw pointers to its object, material and colour slot, so these must stay
    // in place as long as the pool uses them.
    p.material = &r.material();  // each particle fades on its own copy
    p.color = &p.material->color_slot("_Color");
    go.set_active(false);
    particles_.push_back(p);
  }
}

// A xorshift generator: the state must never be zero, or it would stay zero. The top 24 bits fit a
// float exactly, so the result runs from 0 up to 16777215/16777216, never 1.
float ParticlePool::random01() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<float>(seed_ >> 8) * (1.f / 16777216.f);
}

glm::vec3 ParticlePool::random_in_cube() {
  const float x = random01() * 2.f - 1.f;
  const float y = random01() * 2.f - 1.f;
  const float z = random01() * 2.f - 1.f;
  return {x, y, z};
}

int ParticlePool::emit(const Burst& b, int count) {
  int woke = 0;
  const std::size_t n = particles_.size();
  for (std::size_t tried = 0; tried < n && woke < count; ++tried) {
    Particle& p = particles_[(next_ + tried) % n];
    if (p.awake) continue;
    p.position = b.origin + random_in_cube() * b.origin_jitter;
    glm::vec3 dir = random_in_cube();
    const float len = glm::length(dir);
    // A sample too near the centre can't be normalised, so it goes straight up. The unit length
    // matters again below, where dir becomes the spin axis.
    dir = len > 1e-3f ? dir / len : glm::vec3(0.f, 1.f, 0.f);
    p.velocity = b.velocity + dir * (b.speed_jitter * random01());
    p.life = b.life + b.life_jitter * random01();
    p.age = 0.f;
    p.size_start = b.size_start;
    p.size_end = b.size_end;
    p.color_start = b.color_start;
    p.color_end = b.color_end;
    p.gravity = b.gravity;
    p.drag = b.drag;
    p.spin = b.spin * (random01() < 0.5f ? -1.f : 1.f);
    p.spin_axis = dir;
    p.angle = random01() * 360.f;
    p.awake = true;
    engine::Transform& t = p.object->transform();
    t.set_local_position(p.position);
    t.set_local_scale(glm::vec3(p.size_start));
    *p.color = p.color_start;
    p.object->set_active(true);
    ++woke;
    ++live_;
    next_ = (next_ + tried + 1) % n;
  }
  return woke;
}

void ParticlePool::sleep(Particle& p) {
  // Keeps live_ right when clear() meets particles already asleep.
  if (!p.awake) return;
  p.awake = false;
  --live_;
  p.object->set_active(false);
}

void ParticlePool::clear() {
  for (Particle& p : particles_) sleep(p);
}

void ParticlePool::OnDisable() { clear(); }

void ParticlePool::Update() {
  if (live_ == 0) return;
  const float dt = engine().time().delta_time();
  for (Particle& p : particles_) {
    if (!p.awake) continue;
    p.age += dt;
    // Tested before the division below, so a life of zero ends here and never divides.
    if (p.age >= p.life) {
      sleep(p);
      continue;
    }
    const float k = p.age / p.life;
    p.velocity.y -= p.gravity * dt;
    // The clamp stops a long frame from reversing the motion: drag 1.2 over 1 s would give -0.2,
    // and becomes 0. At 0.1 s the factor is 0.88.
    p.velocity *= glm::max(0.f, 1.f - p.drag * dt);
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
    engine::Transform& t = p.object->transform();
    t.set_local_position(p.position);
    t.set_local_scale(glm::vec3(glm::mix(p.size_start, p.size_end, k)));
    if (p.spin != 0.f) t.set_local_rotation(glm::angleAxis(glm::radians(p.angle), p.spin_axis));
    *p.color = glm::mix(p.color_start, p.color_end, k);
  }
}

ParticlePool& make_particle_pool(engine::Engine& engine, engine::GameObject* parent,
                                 std::string name, int capacity, const std::string& shader,
                                 std::shared_ptr<engine::Mesh> mesh) {
  engine::GameObject& go = engine.create_object(std::move(name), parent);
  auto& pool = go.add_component<ParticlePool>();
  pool.fill(capacity, mesh ? std::move(mesh) : engine::cube_mesh(), shader);
  return pool;
}

}  // namespace fx
