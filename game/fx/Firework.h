// One launcher of the finish celebration. When switched on it moves to its place around the car
// that crossed the finish (ahead of it and up, where the finish camera looks) and bursts there
// every `interval` seconds in its colour, with confetti drifting down, from a shared pool.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/behaviour.h"

namespace fx {

class ParticlePool;

class Firework final : public engine::Behaviour {
 public:
  std::vector<engine::Handle<engine::GameObject>> cars;  ///< the first active one is celebrated
  engine::Handle<ParticlePool> pool;
  glm::vec3 offset{0.f, 7.f, 10.f};  ///< from the car, in its heading (x right, z ahead)
  glm::vec4 color{1.f, 0.8f, 0.3f, 1.f};
  float delay = 0.f;  ///< before the first burst
  float interval = 0.9f;
  int sparks = 22;

  int bursts() const { return bursts_; }

  void OnEnable() override;
  void Update() override;

 private:
  void burst();
  float clock_ = 0.f;
  int bursts_ = 0;
  bool waiting_ = true;  ///< the first burst of this showing has not gone off yet
};

}  // namespace fx
