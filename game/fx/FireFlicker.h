// Keeps a fire hazard burning: its flame shapes stretch and sway out of step with each other,
// and its smoke puffs rise, swell and fade in a loop, each puff a fixed part of the cycle behind
// the one before. No particles are made or freed: the same few shapes are moved every frame
// that a camera draws them.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/behaviour.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace fx {

class FireFlicker final : public engine::Behaviour {
 public:
  std::vector<engine::Handle<engine::GameObject>> flames;
  std::vector<engine::Handle<engine::GameObject>> puffs;
  float flame_height = 2.2f;
  float smoke_height = 5.f;   ///< how high a puff rises before it has faded
  float smoke_period = 2.4f;  ///< seconds a puff takes to rise

  void Start() override;
  void Update() override;
  /// Poses the flames and puffs for this frame's clock, once a frame however many cameras draw
  /// the fire (its parts call it as a camera is about to draw them).
  void animate();

 private:
  struct Base {
    glm::vec3 position{0.f};
    glm::vec3 scale{1.f};
    std::array<glm::vec2, 3> phase{};  ///< sine and cosine of the flame's three phase shifts
  };
  std::vector<Base> flame_base_;
  std::vector<glm::vec2> puff_phase_;  ///< sine and cosine of each puff's drift phase
  std::vector<engine::Handle<engine::MeshRenderer>> puff_renderers_;
  /// Each puff's material and its colour, found once per material (held, so that a material
  /// swapped in later can never sit at the address of this one).
  std::vector<std::shared_ptr<engine::Material>> puff_materials_;
  std::vector<glm::vec4*> puff_colors_;
  float clock_ = 0.f;
  bool posed_ = false;  ///< the parts show this frame's clock
};

/// On each flame and puff: the fire is posed only when a camera is about to draw one of its
/// parts. A fire out of every view costs nothing per frame, and the pose only follows the clock,
/// so a fire that comes into view shows what it would have shown had it flickered all along.
class FirePart final : public engine::Behaviour {
 public:
  FirePart() { no_frame_hooks(); }
  engine::Handle<FireFlicker> fire;
  void OnWillRenderObject() override;
};

}  // namespace fx
