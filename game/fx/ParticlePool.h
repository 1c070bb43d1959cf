// A fixed pool of small mesh particles, made at level load and reused: emit() wakes sleeping
// ones, each flies, grows or shrinks and fades over its life, then sleeps again. Nothing is
// allocated after the pool is filled, so effects can run in a steady frame.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"

namespace engine {
class Engine;
class Material;
struct Mesh;
}  // namespace engine

namespace fx {

/// What one emit() call throws out. Positions are world positions: a pool's object stays at the
/// world origin, unturned and unscaled.
struct Burst {
  glm::vec3 origin{0.f};
  float origin_jitter = 0.f;  ///< random offset, up to this far in each axis
  glm::vec3 velocity{0.f};    ///< shared by every particle of the burst
  float speed_jitter = 0.f;   ///< random extra velocity, up to this fast in any direction
  float life = 1.f;           ///< seconds
  float life_jitter = 0.f;    ///< random extra life, 0 .. this
  float size_start = 0.2f;
  float size_end = 0.f;
  glm::vec4 color_start{1.f};
  glm::vec4 color_end{1.f, 1.f, 1.f, 0.f};
  float gravity = 0.f;  ///< downward acceleration (negative floats up)
  float drag = 0.f;     ///< fraction of the velocity lost per second
  float spin = 0.f;     ///< degrees per second about a random axis
};

class ParticlePool final : public engine::Behaviour {
 public:
  /// Creates `capacity` sleeping particles under this object, drawn with `mesh` in a material
  /// of `shader` ("Unlit" for glowing bits, "Standard" for lit ones).
  void fill(int capacity, std::shared_ptr<engine::Mesh> mesh, const std::string& shader);

  /// Wakes up to `count` sleeping particles; returns how many woke (fewer when the pool is busy).
  int emit(const Burst& burst, int count);
  /// Puts every particle back to sleep.
  void clear();

  int live() const { return live_; }
  int capacity() const { return static_cast<int>(particles_.size()); }

  void Update() override;
  void OnDisable() override;

 private:
  struct Particle {
    engine::GameObject* object = nullptr;
    engine::Material* material = nullptr;
    glm::vec4* color = nullptr;  ///< the material's colour, written every frame without a lookup
    glm::vec3 position{0.f}, velocity{0.f}, spin_axis{0.f, 1.f, 0.f};
    float age = 0.f, life = 0.f, spin = 0.f, angle = 0.f;
    float size_start = 0.f, size_end = 0.f, gravity = 0.f, drag = 0.f;
    glm::vec4 color_start{1.f}, color_end{1.f};
    bool awake = false;
  };
  float random01();
  glm::vec3 random_in_cube();
  void sleep(Particle& p);

  std::vector<Particle> particles_;
  int live_ = 0;
  std::size_t next_ = 0;  ///< where the search for a sleeping particle starts
  std::uint32_t seed_ = 0x2545f491u;
};

/// A pool object at the world origin under `parent` (nullptr = scene root), filled with
/// `capacity` cube particles unless a mesh is given.
ParticlePool& make_particle_pool(engine::Engine& engine, engine::GameObject* parent,
                                 std::string name, int capacity, const std::string& shader,
                                 std::shared_ptr<engine::Mesh> mesh = nullptr);

}  // namespace fx
