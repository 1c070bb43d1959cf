// The look of a level's world: sky, fog, light and ground colours per theme, and the component
// on each level object that puts them into the scene when the level is switched on (only the
// played level is active, so the world follows the level, not a draw per load).
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/behaviour.h"
#include "game/track/track_data.h"

namespace engine {
class Light;
class Material;
}  // namespace engine

namespace level_track {

struct ThemeLook {
  glm::vec4 sky_tint, sky_ground;
  float exposure;
  glm::vec4 fog_color;
  float fog_density;
  glm::vec3 ambient;
  glm::vec3 light_color;
  float light_intensity;
  glm::vec3 light_euler;  ///< degrees
  glm::vec4 ground;       ///< the fail zone far below
  const char* ground_pattern;
  glm::vec4 road, bridge, plank, ramp, pillar;
};

const ThemeLook& theme_look(Theme theme);

/// A Skybox material in the theme's palette.
std::shared_ptr<engine::Material> make_theme_sky(Theme theme);

}  // namespace level_track

/// On a level object: applies its theme to the scene while the level is on.
class TrackTheme final : public engine::Behaviour {
 public:
  level_track::Theme theme = level_track::Theme::Harbour;
  std::shared_ptr<engine::Material> sky;     ///< this theme's sky (one of the scene's skies)
  std::shared_ptr<engine::Material> ground;  ///< the fail zone's material, recoloured
  engine::Handle<engine::Light> sun;

  void OnEnable() override;
};
