// What the engine hands to whoever draws: the visible items of one camera, the scene's render
// settings, and the back-end interface. Kept apart from the render model so that the engine
// context can hold the settings and the null back-end without pulling in meshes and materials.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace engine {

class Camera;
class Light;
class Material;
class MeshRenderer;
class Texture;

/// One item handed to the back-end.
struct DrawItem {
  MeshRenderer* renderer;
  glm::mat4 model;
};

/// Scene-wide settings.
struct RenderSettings {
  std::shared_ptr<Material> skybox;
  glm::vec3 ambient{0.35f, 0.38f, 0.42f};
  glm::vec4 fog_color{0.7f, 0.75f, 0.8f, 1.f};
  float fog_density = 0.f;
  /// When set, front and back faces swap for culling (mirrored renders).
  bool invert_culling = false;
  /// Quality setting: number of per-pixel lights.
  int pixel_light_count = 4;
};

/// What actually draws. All calls happen on the main thread inside Engine::render_frame.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  /// Screen size in pixels (the headless back-end reports 1280 × 720).
  virtual glm::ivec2 screen_size() const = 0;
  virtual void begin_frame() = 0;
  /// Draws the visible items of one camera into its target (texture or screen).
  virtual void draw_camera(const Camera& camera, const std::vector<DrawItem>& items,
                           const std::vector<Light*>& lights, const RenderSettings& settings) = 0;
  /// Called once per frame after every camera, to draw the interface on top.
  virtual void end_frame() = 0;
  /// A render texture is being destroyed (free its GPU side).
  virtual void release_texture(const Texture& /*texture*/) {}
};

/// Counts what it was asked to draw; draws nothing.
class NullRenderBackend final : public RenderBackend {
 public:
  glm::ivec2 screen_size() const override { return {1280, 720}; }
  void begin_frame() override { ++frames; }
  void draw_camera(const Camera& camera, const std::vector<DrawItem>& items,
                   const std::vector<Light*>& lights, const RenderSettings& settings) override;
  void end_frame() override {}
  std::uint64_t frames = 0;
  std::uint64_t camera_draws = 0;
  std::uint64_t item_draws = 0;
  std::uint64_t texture_draws = 0;  ///< camera draws into a render texture
};

}  // namespace engine
