// Planar mirror: renders the scene as seen in the mirror into a square texture and hands it to
// the mirror's materials ("_ReflectionTex"), once per camera that is about to draw the mirror.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "engine/behaviour.h"

namespace engine {
class Camera;
class RenderTexture;
}  // namespace engine

class Sheesha final : public engine::Behaviour {
 public:
  bool m_DisablePixelLights = true;
  int m_TextureSize = 256;
  float m_ClipPlaneOffset = 0.07f;
  std::uint32_t m_ReflectLayers = 0xFFFFFFFFu;

  /// A mirror lying in (nearly) this one's plane whose reflection this one shows instead of
  /// rendering its own: one pass serves both. Unset, gone or disabled: this one renders.
  engine::Handle<Sheesha> m_SharedReflection;

  /// True while any mirror renders its reflection (stops mirrors seen in mirrors recursing).
  static bool s_InsideRendering;

  void OnWillRenderObject() override;
  void OnDisable() override;

  /// The reflection camera for `currentCamera` (created if missing); (re)creates the texture.
  engine::Camera* CreateMirrorObjects(engine::Camera& currentCamera);
  /// Copies the drawing settings of the rendering camera to the reflection camera.
  static void UpdateCameraModes(const engine::Camera& src, engine::Camera* dest);
  /// True when `cam` sees the reflecting side of the plane through `pos` with `normal`; a
  /// mirror seen from behind renders nothing.
  static bool FacesCamera(const engine::Camera& cam, glm::vec3 pos, glm::vec3 normal);
  /// The part of `cam`'s picture (normalised x, y, w, h) the box `lo`…`hi` can cover, widened
  /// by `pad` on every side; the whole picture when the box reaches behind the camera.
  static glm::vec4 ScreenRect(const engine::Camera& cam, glm::vec3 lo, glm::vec3 hi, float pad);
  /// Reflection about the plane (a, b, c, d) for column vectors.
  static glm::mat4 CalculateReflectionMatrix(const glm::vec4& plane);
  /// The plane through `pos` with `normal`, pushed by m_ClipPlaneOffset, in `cam`'s space.
  glm::vec4 CameraSpacePlane(const engine::Camera& cam, glm::vec3 pos, glm::vec3 normal,
                             float sideSign) const;

  const std::shared_ptr<engine::RenderTexture>& reflection_texture() const {
    return m_ReflectionTexture;
  }
  /// Number of reflection cameras still alive (one per rendering camera seen).
  int reflection_camera_count() const;
  /// The reflection camera made for `camera`, or nullptr.
  engine::Camera* reflection_camera_for(const engine::Camera& camera) const;

 private:
  void destroy_texture();
  /// Renders the reflection for `cam`; false when `cam` does not see the reflecting side.
  bool render_for(engine::Camera& cam);
  void show_texture(const std::shared_ptr<engine::RenderTexture>& texture);

  // Rendering camera → its reflection camera. A handful of entries: a flat table is enough.
  std::vector<std::pair<engine::Handle<engine::Camera>, engine::Handle<engine::Camera>>>
      m_ReflectionCameras;
  std::shared_ptr<engine::RenderTexture> m_ReflectionTexture;
  int m_OldReflectionTextureSize = 0;
  // The camera and frame the texture was last rendered for.
  engine::Handle<engine::Camera> m_RenderedFor;
  std::uint64_t m_RenderedFrame = 0;
  bool m_ServedSharer = false;  ///< the last render was made for a mirror sharing it
  /// A mirror shows this one's texture: it is rendered whole, not only behind this mirror.
  bool m_ServesSharers = false;
  bool m_RenderedWhole = false;  ///< the last render filled the whole texture
};
