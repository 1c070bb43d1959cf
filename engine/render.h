// The render model: meshes, textures, materials, renderers, cameras and the scene's render
// settings. The engine walks it once per camera per frame and hands the visible renderers to a
// RenderBackend; the headless build uses the null back-end, the desktop app an OpenGL one.
// (The back-end interface and the settings are in render_backend.h, which the engine holds.)
//
// Per camera: set it as the current camera, call OnWillRenderObject on the components of every
// visible renderer's object (that is where mirrors render their reflection), then draw.
// Visible means: active and enabled, on a layer of the camera's culling mask, and with world
// bounds inside the camera's frustum (from its view and projection, overrides included, so a
// mirror's reflection camera culls by its own oblique frustum).
//
// Transparency contract with the back-ends: a material is transparent when its `_Color` alpha
// is below 1. Opaque items are drawn first, front to back, without blending; transparent ones
// after them, back to front, blended and without depth writes.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/render_backend.h"

namespace engine {

/// Triangle mesh in object space. Shared between renderers; never changes after creation
/// (the back-end uploads it once, keyed by `id`).
struct Mesh {
  std::uint64_t id = 0;  ///< unique, assigned by make_mesh
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> indices;
  glm::vec3 bounds_min{0.f};
  glm::vec3 bounds_max{0.f};
};
/// Assigns an id and computes the bounds.
std::shared_ptr<Mesh> make_mesh(Mesh m);
/// Unit primitives centred on the origin.
std::shared_ptr<Mesh> cube_mesh();
std::shared_ptr<Mesh> plane_mesh();                      ///< 1×1 in x/z, facing +y
std::shared_ptr<Mesh> cylinder_mesh(int segments = 24);  ///< radius 0.5, height 1 along y
std::shared_ptr<Mesh> sphere_mesh(int rings = 12, int segments = 24);

/// A texture the back-end can bind: either a built-in procedural pattern by name
/// ("checker", "asphalt", "stripes", "grid", "noise", "white") or a render texture.
class Texture {
 public:
  virtual ~Texture() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  std::uint64_t id() const { return id_; }

 protected:
  Texture();

 private:
  std::string name_;
  std::uint64_t id_;
};

class ProceduralTexture final : public Texture {
 public:
  ProceduralTexture(std::string pattern, int size = 256)
      : pattern_(std::move(pattern)), size_(size) {}
  int width() const override { return size_; }
  int height() const override { return size_; }
  const std::string& pattern() const { return pattern_; }

 private:
  std::string pattern_;
  int size_;
};

/// A material is transparent when its `_Color` alpha is below 1 (see the contract above).
bool is_transparent(const Material& material);

/// Six planes (left, right, bottom, top, near, far) of a clip-space frustum, pointing inwards,
/// ax + by + cz + d >= 0 inside.
struct Frustum {
  glm::vec4 planes[6];
  /// The frustum of `view_projection` (projection * view); the planes come out in world space.
  static Frustum from_matrix(const glm::mat4& view_projection);
  /// False only when the box lies wholly outside one plane (a box near a corner may pass).
  bool intersects(const glm::vec3& min, const glm::vec3& max) const;
};

/// Hide flags of generated objects and assets (mirror cameras and textures).
enum HideFlags : std::uint32_t {
  HideNone = 0,
  HideInHierarchy = 1,
  NotEditable = 2,
  DontSave = 4,
  DontUnloadUnusedAsset = 8,
  HideAndDontSave = HideInHierarchy | NotEditable | DontSave | DontUnloadUnusedAsset,
};

/// Off-screen colour + depth target.
class RenderTexture final : public Texture {
 public:
  RenderTexture(int width, int height, int depth_bits);
  ~RenderTexture() override;
  int width() const override { return width_; }
  int height() const override { return height_; }
  int depth_bits() const { return depth_bits_; }
  bool is_power_of_two() const { return power_of_two_; }
  void set_is_power_of_two(bool v) { power_of_two_ = v; }
  std::uint32_t hide_flags() const { return hide_flags_; }
  void set_hide_flags(std::uint32_t f) { hide_flags_ = f; }
  /// Number of render textures alive in the process (tests check clean-up with it).
  static int live_count();

 private:
  int width_, height_, depth_bits_;
  bool power_of_two_ = false;
  std::uint32_t hide_flags_ = 0;
};

/// Shader inputs by name. The back-ends know the shaders "Standard" (lit, `_Color`, `_MainTex`),
/// "Unlit", "Mirror" (`_MainTex` tinted by `_ReflectionTex` in screen space) and "Skybox"
/// (`_SkyTint`, `_GroundColor`, `_Exposure`).
class Material {
 public:
  explicit Material(std::string shader = "Standard");
  Material(const Material&) = default;

  const std::string& shader() const { return shader_; }
  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }

  glm::vec4 color() const { return get_color("_Color"); }
  void set_color(glm::vec4 c) { set_color("_Color", c); }
  glm::vec4 get_color(std::string_view prop) const;
  void set_color(std::string_view prop, glm::vec4 c);
  float get_float(std::string_view prop) const;
  void set_float(std::string_view prop, float v);

  /// True if the material declares the texture property (set or not).
  bool has_property(std::string_view prop) const;
  /// Declares a texture property without a texture yet.
  void declare_texture(std::string_view prop);
  std::shared_ptr<Texture> get_texture(std::string_view prop) const;
  void set_texture(std::string_view prop, std::shared_ptr<Texture> tex);
  glm::vec2 get_texture_offset(std::string_view prop) const;
  void set_texture_offset(std::string_view prop, glm::vec2 offset);
  glm::vec2 get_texture_scale(std::string_view prop) const;
  void set_texture_scale(std::string_view prop, glm::vec2 scale);

  struct TextureSlot {
    std::shared_ptr<Texture> texture;
    glm::vec2 offset{0.f};
    glm::vec2 scale{1.f};
  };
  /// Where a property is kept (made if missing: a texture slot declared, a colour zero), for
  /// code that writes one every frame without the lookup by name. The place stays the same for
  /// the material's life, as long as the material is not assigned over.
  TextureSlot& texture_slot(std::string_view prop);
  glm::vec4& color_slot(std::string_view prop);
  const std::map<std::string, TextureSlot, std::less<>>& textures() const { return textures_; }
  const std::map<std::string, glm::vec4, std::less<>>& colors() const { return colors_; }

 private:
  std::string shader_;
  std::string name_;
  std::map<std::string, glm::vec4, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, TextureSlot, std::less<>> textures_;
};

/// Draws a mesh with materials (one per sub-mesh; the null and GL back-ends draw the whole mesh
/// with the first material).
class MeshRenderer final : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  /// The shared materials as authored (several renderers may point at one).
  std::vector<std::shared_ptr<Material>> shared_materials;
  std::shared_ptr<Material> shared_material() const {
    return shared_materials.empty() ? nullptr : shared_materials[0];
  }
  /// This renderer's own material: on first use the first shared material is copied and the
  /// copy replaces it, so later changes affect this renderer only.
  Material& material();
  bool cast_shadows = true;

  /// World-space bounds of the mesh (for culling).
  void world_bounds(glm::vec3& min, glm::vec3& max) const;

 private:
  bool own_material_ = false;
  const Material* instance_ = nullptr;  ///< the copy made by material(), to notice a replaced one
};

class Skybox final : public Component {
 public:
  std::shared_ptr<Material> material;
};

/// Lens-flare layer marker carried by cameras (no behaviour of its own here).
class FlareLayer final : public Component {};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera final : public Component {
 public:
  CameraClearFlags clear_flags = CameraClearFlags::Skybox;
  glm::vec4 background_color{0.19f, 0.3f, 0.47f, 1.f};
  float field_of_view = 60.f;  ///< vertical, degrees
  float near_clip = 0.3f;
  float far_clip = 1000.f;
  bool orthographic = false;
  float orthographic_size = 5.f;
  /// Width / height. 0 = follow the target (the screen or target texture).
  float aspect = 0.f;
  std::uint32_t culling_mask = 0xFFFFFFFFu;
  float depth = 0.f;  ///< cameras draw in ascending depth
  /// Normalised viewport rect on the screen (x, y, w, h).
  glm::vec4 rect{0.f, 0.f, 1.f, 1.f};
  std::shared_ptr<RenderTexture> target_texture;
  /// Normalised part of the target drawn into (x, y, w, h); the rest keeps what it had. What
  /// lies outside it is culled too (a mirror's reflection needs only the mirror's own patch).
  glm::vec4 scissor_rect{0.f, 0.f, 1.f, 1.f};

  /// The effective aspect: `aspect` if set, else the target's or the screen's.
  float effective_aspect() const;
  /// Inverse of the object's world matrix with z flipped (camera looks down -z), unless set.
  glm::mat4 world_to_camera_matrix() const;
  void set_world_to_camera_matrix(const glm::mat4& m) { view_override_ = m; }
  void reset_world_to_camera_matrix() { view_override_.reset(); }
  glm::mat4 projection_matrix() const;
  void set_projection_matrix(const glm::mat4& m) { projection_override_ = m; }
  void reset_projection_matrix() { projection_override_.reset(); }
  /// The projection with its near plane replaced by `clip_plane` (camera space, ax+by+cz+d=0).
  glm::mat4 calculate_oblique_matrix(const glm::vec4& clip_plane) const;
  /// The frustum this camera draws: its view and projection, narrowed to `scissor_rect`.
  Frustum culling_frustum() const;

  /// Renders this camera now (into its target texture, else the screen).
  void render();

 private:
  std::optional<glm::mat4> view_override_;
  std::optional<glm::mat4> projection_override_;
};

/// Light for the lit shaders. One directional light is the usual set-up.
class Light final : public Component {
 public:
  enum class Type { Directional, Point };
  Type type = Type::Directional;
  glm::vec3 color{1.f, 0.96f, 0.9f};
  float intensity = 1.f;
  float range = 10.f;
};

}  // namespace engine
