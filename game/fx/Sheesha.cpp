// Mirror reflection.
//
// Per rendering camera: reflect the camera about the mirror plane, cut everything behind the
// mirror with an oblique near plane, render once into this mirror's texture with face culling
// inverted (a reflection flips the winding), then give the texture to the mirror's materials.
// Nothing is rendered for a camera behind the mirror plane (it sees the back of the mirror).
// One hidden reflection camera per rendering camera, created lazily and reused every frame.
// A process-wide flag stops the reflection render from rendering further reflections: mirrors
// seen in a mirror show their texture from their own last render.
#include "game/fx/Sheesha.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/process_state.h"
#include "engine/render.h"

bool Sheesha::s_InsideRendering = false;
static engine::ResetOnRelaunch reset_inside_rendering{"Sheesha::s_InsideRendering",
                                                      Sheesha::s_InsideRendering};

namespace {

// Layer 4 is kept out of every reflection, whatever m_ReflectLayers says.
constexpr std::uint32_t kNoReflectLayerBit = 1u << 4;

// A destroyed reflection texture must not live on inside the mirror's materials.
void forget_texture(engine::MeshRenderer* renderer, const engine::Texture* texture) {
  if (!renderer || !texture) return;
  for (auto& mat : renderer->shared_materials) {
    if (mat && mat->has_property("_ReflectionTex") &&
        mat->get_texture("_ReflectionTex").get() == texture)
      mat->set_texture("_ReflectionTex", nullptr);
  }
}

}  // namespace

void Sheesha::OnWillRenderObject() {
  auto* renderer = game_object().get_component<engine::MeshRenderer>();
  if (!is_active_and_enabled() || !renderer || !renderer->shared_material() ||
      !renderer->is_active_and_enabled())
    return;
  engine::Camera* cam = engine().current_camera();
  if (!cam) return;
  if (s_InsideRendering) return;
  const std::uint64_t frame = engine().time().frame_count();
  if (Sheesha* shared = m_SharedReflection.get();
      shared && shared != this && shared->is_active_and_enabled()) {
    // Its render for this camera this frame when it already drew first, else one made now
    // that its own turn then reuses.
    bool done = shared->m_ReflectionTexture && shared->m_RenderedFrame == frame &&
                shared->m_RenderedFor.get() == cam;
    if (!shared->m_ServesSharers) {
      // From now on it is rendered whole; made only behind the other mirror this frame, again.
      shared->m_ServesSharers = true;
      if (!shared->m_RenderedWhole) done = false;
    }
    if (!done && !shared->render_for(*cam)) return;
    if (!done) shared->m_ServedSharer = true;
    show_texture(shared->m_ReflectionTexture);
    return;
  }
  if (m_ServedSharer) {
    m_ServedSharer = false;
    if (m_RenderedFrame == frame && m_RenderedFor.get() == cam) {
      show_texture(m_ReflectionTexture);
      return;
    }
  }
  if (render_for(*cam)) show_texture(m_ReflectionTexture);
}

void Sheesha::show_texture(const std::shared_ptr<engine::RenderTexture>& texture) {
  auto* renderer = game_object().get_component<engine::MeshRenderer>();
  if (!renderer) return;
  for (auto& mat : renderer->shared_materials) {
    if (mat && mat->has_property("_ReflectionTex")) mat->set_texture("_ReflectionTex", texture);
  }
}

bool Sheesha::render_for(engine::Camera& cam) {
  const glm::vec3 pos = transform().position();
  const glm::vec3 normal = transform().up();
  if (!FacesCamera(cam, pos, normal)) return false;
  s_InsideRendering = true;

  engine::Camera* reflection_camera = CreateMirrorObjects(cam);

  engine::RenderSettings& settings = engine().render_settings();
  const int old_pixel_light_count = settings.pixel_light_count;
  if (m_DisablePixelLights) settings.pixel_light_count = 0;

  UpdateCameraModes(cam, reflection_camera);

  const float d = -glm::dot(normal, pos) - m_ClipPlaneOffset;
  const glm::vec4 reflection_plane(normal, d);
  const glm::mat4 reflection = CalculateReflectionMatrix(reflection_plane);
  const glm::vec3 old_pos = cam.transform().position();
  const glm::vec3 new_pos = glm::vec3(reflection * glm::vec4(old_pos, 1.f));
  reflection_camera->set_world_to_camera_matrix(cam.world_to_camera_matrix() * reflection);

  const glm::vec4 clip = CameraSpacePlane(*reflection_camera, pos, normal, 1.0f);
  reflection_camera->set_projection_matrix(cam.calculate_oblique_matrix(clip));

  // Only the texels behind the mirror are ever sampled (at the mirror's own screen position):
  // the rest of the texture is neither drawn nor its objects drawn.
  // The first render is whole too: a mirror sharing this one's texture has not shown up yet.
  reflection_camera->scissor_rect = glm::vec4(0.f, 0.f, 1.f, 1.f);
  m_RenderedWhole = true;
  if (!m_ServesSharers && m_RenderedFor)
    if (auto* renderer = game_object().get_component<engine::MeshRenderer>()) {
      m_RenderedWhole = false;
      glm::vec3 lo, hi;
      renderer->world_bounds(lo, hi);
      reflection_camera->scissor_rect =
          ScreenRect(cam, lo, hi, 2.f / static_cast<float>(std::max(m_TextureSize, 1)));
    }
  reflection_camera->culling_mask = m_ReflectLayers & ~kNoReflectLayerBit;
  reflection_camera->target_texture = m_ReflectionTexture;

  settings.invert_culling = true;
  engine::Transform& rt = reflection_camera->transform();
  rt.set_position(new_pos);
  const glm::vec3 euler = cam.transform().euler_angles();
  rt.set_euler_angles(glm::vec3(0.f, euler.y, euler.z));
  reflection_camera->render();
  rt.set_position(old_pos);
  settings.invert_culling = false;

  if (m_DisablePixelLights) settings.pixel_light_count = old_pixel_light_count;
  s_InsideRendering = false;
  m_RenderedFor = engine::Handle<engine::Camera>(cam);
  m_RenderedFrame = engine().time().frame_count();
  return true;
}

bool Sheesha::FacesCamera(const engine::Camera& cam, glm::vec3 pos, glm::vec3 normal) {
  // From the camera's own view matrix, so a camera placed by an override counts where it is.
  const glm::mat4 to_world = glm::inverse(cam.world_to_camera_matrix());
  if (cam.orthographic) {
    const glm::vec3 looking = -glm::vec3(to_world[2]);  // camera space looks down -z
    return glm::dot(looking, normal) < 0.f;
  }
  return glm::dot(glm::vec3(to_world[3]) - pos, normal) > 0.f;
}

void Sheesha::OnDisable() {
  destroy_texture();
  for (auto& [source, reflection] : m_ReflectionCameras) {
    if (engine::Camera* c = reflection.get()) engine().destroy_immediate(c->game_object());
  }
  m_ReflectionCameras.clear();
}

void Sheesha::destroy_texture() {
  if (!m_ReflectionTexture) return;
  forget_texture(game_object().get_component<engine::MeshRenderer>(), m_ReflectionTexture.get());
  for (auto& [source, reflection] : m_ReflectionCameras) {
    if (engine::Camera* c = reflection.get()) c->target_texture.reset();
  }
  m_ReflectionTexture.reset();
}

engine::Camera* Sheesha::CreateMirrorObjects(engine::Camera& currentCamera) {
  if (!m_ReflectionTexture || m_OldReflectionTextureSize != m_TextureSize) {
    destroy_texture();
    m_ReflectionTexture = std::make_shared<engine::RenderTexture>(m_TextureSize, m_TextureSize, 16);
    m_ReflectionTexture->set_name("__MirrorReflection" + std::to_string(instance_id()));
    m_ReflectionTexture->set_is_power_of_two(true);
    m_ReflectionTexture->set_hide_flags(engine::DontSave | engine::DontUnloadUnusedAsset);
    m_OldReflectionTextureSize = m_TextureSize;
  }

  const engine::Handle<engine::Camera> key(currentCamera);
  for (auto& [source, reflection] : m_ReflectionCameras) {
    if (source == key && reflection) return reflection.get();
  }
  // Entries whose rendering or reflection camera is gone are dead weight.
  std::erase_if(m_ReflectionCameras, [](const auto& e) { return !e.first || !e.second; });

  engine::GameObject& go =
      engine().create_object("Mirror Refl Camera id" + std::to_string(instance_id()) + " for " +
                             std::to_string(currentCamera.instance_id()));
  auto& reflection_camera = go.add_component<engine::Camera>();
  go.add_component<engine::Skybox>();
  reflection_camera.set_enabled(false);
  go.transform().set_position(transform().position());
  go.transform().set_rotation(transform().rotation());
  go.add_component<engine::FlareLayer>();
  go.set_hide_flags(engine::HideAndDontSave);
  m_ReflectionCameras.emplace_back(key, engine::Handle<engine::Camera>(reflection_camera));
  return &reflection_camera;
}

void Sheesha::UpdateCameraModes(const engine::Camera& src, engine::Camera* dest) {
  if (!dest) return;
  dest->clear_flags = src.clear_flags;
  dest->background_color = src.background_color;
  if (src.clear_flags == engine::CameraClearFlags::Skybox) {
    auto* sky = src.game_object().get_component<engine::Skybox>();
    auto* dest_sky = dest->game_object().get_component<engine::Skybox>();
    if (dest_sky) {
      if (!sky || !sky->material) {
        dest_sky->set_enabled(false);
      } else {
        dest_sky->set_enabled(true);
        dest_sky->material = sky->material;
      }
    }
  }
  dest->far_clip = src.far_clip;
  dest->near_clip = src.near_clip;
  dest->orthographic = src.orthographic;
  dest->field_of_view = src.field_of_view;
  dest->aspect = src.aspect;
  dest->orthographic_size = src.orthographic_size;
}

glm::vec4 Sheesha::ScreenRect(const engine::Camera& cam, glm::vec3 lo, glm::vec3 hi, float pad) {
  const glm::mat4 vp = cam.projection_matrix() * cam.world_to_camera_matrix();
  glm::vec2 a(1e30f), b(-1e30f);
  for (int k = 0; k < 8; ++k) {
    const glm::vec4 c =
        vp * glm::vec4(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z, 1.f);
    // A corner at or behind the eye has no place on the screen: the box may cover any of it.
    if (c.w <= 1e-4f) return {0.f, 0.f, 1.f, 1.f};
    const glm::vec2 p = glm::vec2(c) / c.w * 0.5f + 0.5f;
    a = glm::min(a, p);
    b = glm::max(b, p);
  }
  a = glm::clamp(a - pad, 0.f, 1.f);
  b = glm::clamp(b + pad, 0.f, 1.f);
  return {a.x, a.y, std::max(b.x - a.x, 0.f), std::max(b.y - a.y, 0.f)};
}

glm::mat4 Sheesha::CalculateReflectionMatrix(const glm::vec4& plane) {
  const float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
  glm::mat4 m(1.f);  // glm is column-major: m[column][row]
  m[0][0] = 1.f - 2.f * a * a;
  m[1][0] = -2.f * a * b;
  m[2][0] = -2.f * a * c;
  m[3][0] = -2.f * a * d;

  m[0][1] = -2.f * b * a;
  m[1][1] = 1.f - 2.f * b * b;
  m[2][1] = -2.f * b * c;
  m[3][1] = -2.f * b * d;

  m[0][2] = -2.f * c * a;
  m[1][2] = -2.f * c * b;
  m[2][2] = 1.f - 2.f * c * c;
  m[3][2] = -2.f * c * d;

  m[0][3] = 0.f;
  m[1][3] = 0.f;
  m[2][3] = 0.f;
  m[3][3] = 1.f;
  return m;
}

glm::vec4 Sheesha::CameraSpacePlane(const engine::Camera& cam, glm::vec3 pos, glm::vec3 normal,
                                    float sideSign) const {
  const glm::vec3 offset_pos = pos + normal * m_ClipPlaneOffset;
  const glm::mat4 m = cam.world_to_camera_matrix();
  const glm::vec3 cpos = glm::vec3(m * glm::vec4(offset_pos, 1.f));
  const glm::vec3 cnormal = glm::normalize(glm::vec3(m * glm::vec4(normal, 0.f))) * sideSign;
  return glm::vec4(cnormal, -glm::dot(cpos, cnormal));
}

int Sheesha::reflection_camera_count() const {
  return static_cast<int>(std::count_if(m_ReflectionCameras.begin(), m_ReflectionCameras.end(),
                                        [](const auto& e) { return static_cast<bool>(e.second); }));
}

engine::Camera* Sheesha::reflection_camera_for(const engine::Camera& camera) const {
  for (const auto& [source, reflection] : m_ReflectionCameras) {
    if (source.get() == &camera) return reflection.get();
  }
  return nullptr;
}
