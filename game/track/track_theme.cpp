/*
 * Holds one row of colours, fog and light values per theme and writes the chosen row into the
 * running scene. theme_look picks the row, make_theme_sky turns its sky values into a material,
 * and TrackTheme::OnEnable applies the rest to the render settings, sun and ground. The rows are
 * filled by position, so they must follow the order of Theme and their values the order of
 * ThemeLook's fields.
 */
#include "game/track/track_theme.h"

#include "engine/engine.h"
#include "engine/render.h"

namespace level_track {

namespace {

// Harbour: a clear noon over blue water. Desert: a hot, hazy afternoon over sand. Sky city: a
// pale high sky above a cloud floor. Night: a dark blue sky, moonlight and thick dusk fog.
const ThemeLook kLooks[kThemeCount] = {
    {{0.45f, 0.68f, 1.f, 1.f},
     {0.35f, 0.42f, 0.5f, 1.f},
     1.3f,
     {0.72f, 0.82f, 0.95f, 1.f},
     0.0022f,
     {0.36f, 0.4f, 0.46f},
     {1.f, 0.97f, 0.9f},
     1.f,
     {50.f, -30.f, 0.f},
     {0.12f, 0.32f, 0.55f, 1.f},
     "noise",
     {0.34f, 0.35f, 0.4f, 1.f},
     {0.8f, 0.3f, 0.18f, 1.f},
     {0.62f, 0.45f, 0.28f, 1.f},
     {0.95f, 0.78f, 0.15f, 1.f},
     {0.62f, 0.62f, 0.6f, 1.f}},
    {{1.f, 0.62f, 0.32f, 1.f},
     {0.55f, 0.42f, 0.3f, 1.f},
     1.15f,
     {0.93f, 0.76f, 0.55f, 1.f},
     0.0032f,
     {0.45f, 0.38f, 0.3f},
     {1.f, 0.85f, 0.62f},
     1.1f,
     {35.f, 60.f, 0.f},
     {0.86f, 0.66f, 0.4f, 1.f},
     "noise",
     {0.42f, 0.36f, 0.32f, 1.f},
     {0.7f, 0.42f, 0.2f, 1.f},
     {0.55f, 0.38f, 0.22f, 1.f},
     {0.95f, 0.55f, 0.12f, 1.f},
     {0.78f, 0.58f, 0.4f, 1.f}},
    {{0.62f, 0.78f, 1.f, 1.f},
     {0.85f, 0.88f, 0.95f, 1.f},
     1.45f,
     {0.86f, 0.9f, 1.f, 1.f},
     0.0018f,
     {0.42f, 0.45f, 0.52f},
     {1.f, 1.f, 0.96f},
     1.f,
     {60.f, 150.f, 0.f},
     {0.88f, 0.9f, 0.95f, 1.f},
     "noise",
     {0.3f, 0.32f, 0.4f, 1.f},
     {0.2f, 0.55f, 0.85f, 1.f},
     {0.5f, 0.52f, 0.6f, 1.f},
     {0.95f, 0.3f, 0.55f, 1.f},
     {0.7f, 0.74f, 0.82f, 1.f}},
    {{0.06f, 0.08f, 0.28f, 1.f},
     {0.04f, 0.04f, 0.08f, 1.f},
     0.38f,
     {0.08f, 0.09f, 0.18f, 1.f},
     0.0042f,
     {0.3f, 0.32f, 0.45f},
     {0.55f, 0.62f, 0.9f},
     0.9f,
     {40.f, -120.f, 0.f},
     {0.06f, 0.07f, 0.12f, 1.f},
     "grid",
     {0.3f, 0.3f, 0.36f, 1.f},
     {0.55f, 0.2f, 0.6f, 1.f},
     {0.45f, 0.34f, 0.26f, 1.f},
     {0.2f, 0.85f, 0.95f, 1.f},
     {0.4f, 0.4f, 0.48f, 1.f}},
};

}  // namespace

// The enum value is the row index: Night is 3, the fourth row. The table is static, so the
// reference stays valid.
const ThemeLook& theme_look(Theme theme) { return kLooks[static_cast<int>(theme)]; }

// Builds a new material on each call, so callers that want to share a sky must keep the pointer.
std::shared_ptr<engine::Material> make_theme_sky(Theme theme) {
  const ThemeLook& l = theme_look(theme);
  auto sky = std::make_shared<engine::Material>("Skybox");
  sky->set_name(std::string("sky_") + theme_name(theme));
  sky->set_color("_SkyTint", l.sky_tint);
  sky->set_color("_GroundColor", l.sky_ground);
  sky->set_float("_Exposure", l.exposure);
  return sky;
}

}  // namespace level_track

// Overwrites the settings without saving the old ones; nothing here puts them back, so the look
// lasts until something else sets it.
void TrackTheme::OnEnable() {
  const level_track::ThemeLook& l = level_track::theme_look(theme);
  engine::Scene* scene = game_object().scene();
  engine::RenderSettings& rs = scene ? scene->render_settings() : engine().render_settings();
  // A null sky leaves the current skybox in place while fog and ambient still change.
  if (sky) rs.skybox = sky;
  rs.fog_color = l.fog_color;
  rs.fog_density = l.fog_density;
  rs.ambient = l.ambient;
  if (engine::Light* light = sun.get()) {
    light->color = l.light_color;
    light->intensity = l.light_intensity;
    light->transform().set_euler_angles(l.light_euler);
  }
  // Recolours the material itself, so whatever else uses it changes too.
  if (ground) {
    ground->set_color(l.ground);
    ground->set_texture("_MainTex", std::make_shared<engine::ProceduralTexture>(l.ground_pattern));
  }
}
