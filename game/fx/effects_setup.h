// Builders of the level's effects: coin and fire items with their visuals, the particle pools
// shared by a level's cars, each car's crash effects, skid marks and shadow, and the finish
// celebration. Everything is made here at level load; in play the effects only reuse it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {
class Engine;
}  // namespace engine

namespace fx {

class ParticlePool;

/// A coin to drive through: a trigger box with a gold disc inside, spun about the vertical by
/// the CoinSpin of `parent` (added to it with the first coin).
engine::GameObject& make_coin(engine::Engine& engine, engine::GameObject* parent, std::string name,
                              glm::vec3 position, glm::quat rotation);

/// A fire hazard: a trigger box with flickering flames and rising smoke (FireFlicker).
engine::GameObject& make_fire(engine::Engine& engine, engine::GameObject* parent, std::string name,
                              glm::vec3 position, glm::quat rotation);

/// The pools a level's effects draw from (one set for the whole level, made at load).
struct EffectPools {
  ParticlePool* fireball = nullptr;
  ParticlePool* debris = nullptr;
  ParticlePool* smoke = nullptr;
  ParticlePool* sparkle = nullptr;
  ParticlePool* celebration = nullptr;
};
/// Makes the pools under one object "Effects" at the scene root.
EffectPools make_effect_pools(engine::Engine& engine);

/// The crash effects of a car: returns the blast and the smoke object (children of the car,
/// switched off; switching one on plays it).
struct CrashEffects {
  engine::GameObject* blast = nullptr;
  engine::GameObject* smoke = nullptr;
};
CrashEffects add_crash_effects(engine::Engine& engine, engine::GameObject& car,
                               const EffectPools& pools);

/// Skid marks and the ground shadow of the cars (their quads live under "CarMarks": the cars
/// share one ring of `skid_capacity` strips, each has its own shadow).
void add_car_marks(engine::Engine& engine, const std::vector<engine::GameObject*>& cars,
                   int skid_capacity = 48);

/// The pick-up sparkle of a coin at `position`.
void coin_sparkle(ParticlePool* pool, glm::vec3 position);

/// Turns the finish show's launchers (the children of `fireworks`) into bursts around the
/// celebrating car.
void add_celebration(engine::GameObject& fireworks,
                     const std::vector<engine::Handle<engine::GameObject>>& cars,
                     ParticlePool& pool);

}  // namespace fx
