// A soft dark patch on the ground under the car, pushed along the sun's direction by the car's
// height and fading as the car flies higher: it shows where a jump will land. Found by a ray down
// from the car each frame; hidden when nothing is below within `reach`.
#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.h"

namespace fx {

class CarShadow final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> patch;  ///< the quad (a plane facing up), not under the car
  glm::vec2 size{2.3f, 4.6f};                ///< across and along the car, on the ground
  float reach = 25.f;                        ///< farthest ground the patch is shown on
  float alpha = 0.5f;                        ///< darkness on the ground right below the car
  /// Direction the sunlight travels (down is negative y); taken from the scene's light at Start.
  glm::vec3 light_direction{0.f, -1.f, 0.f};

  /// True while the patch lies on something below the car.
  bool on_ground() const { return on_ground_; }

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  bool on_ground_ = false;
  glm::vec4* color_ = nullptr;          ///< the patch material's colour, written without a lookup
  glm::vec3 ray_start_{0.f};            ///< where the rays start, in the car's frame
  static constexpr int kLookEvery = 3;  ///< frames between rays
  int frames_to_look_ = 0;
  glm::vec3 ground_point_{0.f}, ground_normal_{0.f, 1.f, 0.f};  ///< the ground plane found last
};

}  // namespace fx
