// Dark strips laid on the road behind the rear wheels while the car slides sideways or brakes
// hard, fading away after a while. The strips are a fixed ring of quads, each with its own
// material, made at level load: the oldest is reused for the newest, so a long slide leaves at
// most `capacity` of them and allocates nothing.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/behaviour.h"

namespace engine {
class Engine;
class Material;
class RigidBody;
}  // namespace engine

namespace vehicle {
class CarController;
}  // namespace vehicle

namespace fx {

class SkidMarks final : public engine::Behaviour {
 public:
  float slide_speed = 3.f;      ///< sideways m/s from which the tyres leave marks
  float brake_speed = 6.f;      ///< forward m/s from which hard braking leaves marks
  float segment_length = 0.6f;  ///< a strip is laid every this many metres of wheel travel
  float width = 0.5f;           ///< about a tyre's tread
  float opacity = 0.85f;        ///< of a fresh strip
  float hold = 6.f;             ///< seconds a strip stays at full darkness
  float fade = 4.f;             ///< seconds it then takes to fade away

  /// The hidden strips this car lays (under an unmoved object at the world origin). Only one car
  /// drives at a time, so the level's cars share one ring (make_skid_strips).
  std::vector<engine::Handle<engine::GameObject>> strips;

  /// True while the car leaves marks (this frame).
  bool marking() const { return marking_; }
  /// Strips laid since the level started, and strips on the road now.
  int laid() const { return laid_; }
  int shown() const;
  int capacity() const { return static_cast<int>(strips.size()); }

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  bool sliding() const;
  void lay(glm::vec3 from, glm::vec3 to, glm::vec3 normal);

  engine::Handle<engine::RigidBody> body_;
  engine::Handle<vehicle::CarController> car_;
  /// Fades the strips this car laid by their age; hides those that have faded away.
  void age_strips();

  std::vector<engine::Material*> materials_;  ///< each strip's own material, by ring slot
  std::vector<double> laid_at_;               ///< when each slot was last laid (scaled time)
  /// Per slot: may be on the road (laid by this car, or there when it started; looked at each
  /// frame) and the alpha this car last gave it (a strip holding its darkness is not rewritten).
  std::vector<char> maybe_shown_;
  std::vector<glm::vec4> color_;
  std::size_t next_ = 0;
  int laid_ = 0;
  bool marking_ = false;
  std::array<glm::vec3, 2> last_{};  ///< where each rear wheel's current trail ends
  std::array<bool, 2> trail_{};      ///< that wheel's trail is running
};

}  // namespace fx

namespace fx {
/// `capacity` hidden strips under `holder`, each drawn with its own copy of `material` (so that
/// each fades on its own), for SkidMarks::strips.
std::vector<engine::Handle<engine::GameObject>> make_skid_strips(
    engine::Engine& engine, engine::GameObject& holder, int capacity,
    std::shared_ptr<engine::Material> material);
}  // namespace fx
