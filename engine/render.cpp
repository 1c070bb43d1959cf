// Meshes, textures, materials, renderers and cameras.
//
// Camera conventions are OpenGL's: camera space looks down -z and clip space z runs from -1
// (near) to 1 (far). The oblique projection replaces the near plane by an arbitrary camera-space
// plane and moves the far plane so the depth range stays as tight as possible.
#include "engine/render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <mutex>
#include <tuple>

#include "engine/engine.h"
#include "engine/engine_internals.h"

namespace engine {

namespace {
// Ids count up from 1, so 0 is not handed out, and an id is not given twice in one process. The
// counters are atomic, so objects may be created on several threads at once.
std::atomic<std::uint64_t> g_next_mesh_id{1};
std::atomic<std::uint64_t> g_next_texture_id{1};
std::atomic<int> g_live_render_textures{0};
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

// --- meshes ---------------------------------------------------------------------------------

std::shared_ptr<Mesh> make_mesh(Mesh m) {
  // The id is assigned here even if the caller passes a copy of an existing mesh, so two meshes
  // made by this function never share one.
  m.id = g_next_mesh_id.fetch_add(1);
  if (!m.positions.empty()) {
    // The box starts at the first vertex rather than at zero, so a mesh away from the origin gets
    // a tight box: x values from 2 to 5 give 2..5, not 0..5.
    m.bounds_min = m.bounds_max = m.positions[0];
    for (const glm::vec3& p : m.positions) {
      m.bounds_min = glm::min(m.bounds_min, p);
      m.bounds_max = glm::max(m.bounds_max, p);
    }
  } else {
    // A mesh without vertices gets a box of zero size at its origin.
    m.bounds_min = m.bounds_max = glm::vec3(0.f);
  }
  return std::make_shared<Mesh>(std::move(m));
}

namespace {

// u and v are half edges: the quad measures 2|u| by 2|v| around centre. Every quad adds four
// vertices of its own, so faces that meet at an edge keep separate normals and uvs.
void add_quad(Mesh& m, glm::vec3 centre, glm::vec3 u, glm::vec3 v, glm::vec3 n) {
  // Read before the vertices are pushed: the indices below count from the first of the four new
  // ones.
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  const glm::vec3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
  const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(corners[i]);
    m.normals.push_back(n);
    m.uvs.push_back(uvs[i]);
  }
  // Counter-clockwise seen from the side the normal points to.
  const bool ccw = glm::dot(glm::cross(u, v), n) > 0.f;
  // For the +x face of the cube, u = (0, 0, -0.5) and v = (0, 0.5, 0) give a cross product of
  // (0.25, 0, 0). It points along n, so the corners are already in the right order.
  if (ccw)
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  else
    m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// Primitives are immutable, so each shape is built once per process and shared.
std::mutex g_primitive_mutex;
// The key is the shape kind (0 cube, 1 plane, 2 cylinder, 3 sphere) and its two detail counts, 0
// where unused. The map owns a reference, so a primitive stays alive after its last user is gone.
std::map<std::tuple<int, int, int>, std::shared_ptr<Mesh>> g_primitives;

// The lock is held while build runs, so two threads asking for the same shape get one mesh. A
// build function must not ask for another cached primitive, because the mutex is not recursive. If
// build throws, the slot stays empty and the next call tries again.
template <class F>
std::shared_ptr<Mesh> cached(int kind, int a, int b, F build) {
  std::lock_guard<std::mutex> lock(g_primitive_mutex);
  auto& slot = g_primitives[{kind, a, b}];
  if (!slot) slot = build();
  return slot;
}

}  // namespace

std::shared_ptr<Mesh> cube_mesh() {
  return cached(0, 0, 0, [] {
    Mesh m;
    m.name = "Cube";
    const float h = 0.5f;
    // For each face u and v are chosen so that their cross product points outwards. On the four
    // side faces v is up, which keeps textures upright. The result has 24 vertices and 36 indices.
    add_quad(m, {h, 0, 0}, {0, 0, -h}, {0, h, 0}, {1, 0, 0});
    add_quad(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, {-1, 0, 0});
    add_quad(m, {0, h, 0}, {h, 0, 0}, {0, 0, -h}, {0, 1, 0});
    add_quad(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
    add_quad(m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
    add_quad(m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0}, {0, 0, -1});
    return make_mesh(std::move(m));
  });
}

// One quad of 1 by 1 in the xz plane, facing up; the v texture coordinate grows towards -z.
std::shared_ptr<Mesh> plane_mesh() {
  return cached(1, 0, 0, [] {
    Mesh m;
    m.name = "Plane";
    add_quad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, {0, 1, 0});
    return make_mesh(std::move(m));
  });
}

std::shared_ptr<Mesh> cylinder_mesh(int segments) {
  // Clamped before the cache key is formed, so requests for 1, 2 or 3 segments share one entry.
  segments = std::max(segments, 3);
  return cached(2, segments, 0, [segments] {
    Mesh m;
    m.name = "Cylinder";
    const float r = 0.5f, h = 0.5f;
    // Side: a ring of vertices at the bottom and the top, the seam duplicated for the uvs.
    for (int i = 0; i <= segments; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(segments);
      const float a = t * 2.f * kPi;
      const glm::vec3 n(std::cos(a), 0.f, std::sin(a));
      m.positions.push_back({n.x * r, -h, n.z * r});
      m.normals.push_back(n);
      m.uvs.push_back({t, 0.f});
      m.positions.push_back({n.x * r, h, n.z * r});
      m.normals.push_back(n);
      m.uvs.push_back({t, 1.f});
    }
    // Even vertices lie at the bottom and odd ones at the top. Segment 1 has b = 2 and gives the
    // triangles (2, 3, 5) and (2, 5, 4), counter-clockwise seen from outside. The duplicated seam
    // means the last segment needs no wrap-around.
    for (int i = 0; i < segments; ++i) {
      const auto b = static_cast<std::uint32_t>(2 * i);
      m.indices.insert(m.indices.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
    }
    // Caps: a centre vertex and a ring each.
    for (int cap = 0; cap < 2; ++cap) {
      const float y = cap == 0 ? -h : h;
      const glm::vec3 n(0.f, cap == 0 ? -1.f : 1.f, 0.f);
      // Taken before the centre is pushed; ring vertex i is then centre + 1 + i. The caps don't
      // reuse the side's vertices because their normals and uvs differ.
      const auto centre = static_cast<std::uint32_t>(m.positions.size());
      m.positions.push_back({0.f, y, 0.f});
      m.normals.push_back(n);
      m.uvs.push_back({0.5f, 0.5f});
      for (int i = 0; i <= segments; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(segments) * 2.f * kPi;
        m.positions.push_back({std::cos(a) * r, y, std::sin(a) * r});
        m.normals.push_back(n);
        m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
      }
      for (int i = 0; i < segments; ++i) {
        const auto a = centre + 1 + static_cast<std::uint32_t>(i);
        // The angle runs from +x towards +z, which is clockwise seen from above. The bottom cap
        // can therefore use ring order, while the top cap has to reverse it to face up.
        if (cap == 0)
          m.indices.insert(m.indices.end(), {centre, a, a + 1});
        else
          m.indices.insert(m.indices.end(), {centre, a + 1, a});
      }
    }
    return make_mesh(std::move(m));
  });
}

std::shared_ptr<Mesh> sphere_mesh(int rings, int segments) {
  // With a single ring there would be only the two poles and no surface, hence at least 2.
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  return cached(3, rings, segments, [rings, segments] {
    Mesh m;
    m.name = "Sphere";
    const float r = 0.5f;
    for (int i = 0; i <= rings; ++i) {
      const float v = static_cast<float>(i) / static_cast<float>(rings);
      const float phi = v * kPi;  // from the south pole up
      // Each row repeats its first position at the end with u = 1, so the texture doesn't run
      // backwards across the seam. The pole rows also hold segments + 1 vertices, all at
      // practically one point, which keeps the index arithmetic uniform.
      for (int j = 0; j <= segments; ++j) {
        const float u = static_cast<float>(j) / static_cast<float>(segments);
        const float theta = u * 2.f * kPi;
        const glm::vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi),
                          std::sin(phi) * std::sin(theta));
        m.positions.push_back(n * r);
        m.normals.push_back(n);
        m.uvs.push_back({u, v});
      }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i)
      for (int j = 0; j < segments; ++j) {
        // a is the lower left vertex of a cell and b the one above it. With 4 segments a row holds
        // 5 vertices, so cell i = 1, j = 2 has a = 7, b = 12 and gives (7, 13, 8) and (7, 12, 13).
        // In the cells touching a pole one of the two triangles has practically no area.
        const auto a = static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(j);
        const auto b = a + row;
        m.indices.insert(m.indices.end(), {a, b + 1, a + 1, a, b, b + 1});
      }
    return make_mesh(std::move(m));
  });
}

// --- textures -------------------------------------------------------------------------------

Texture::Texture() : id_(g_next_texture_id.fetch_add(1)) {}

RenderTexture::RenderTexture(int width, int height, int depth_bits)
    : width_(width), height_(height), depth_bits_(depth_bits) {
  // A power of two has a single bit set, so 256 & 255 is 0 while 300 & 299 is not. Zero would pass
  // the bit test too, hence the checks for positive sizes.
  power_of_two_ =
      width > 0 && height > 0 && (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
  g_live_render_textures.fetch_add(1);
}

RenderTexture::~RenderTexture() {
  g_live_render_textures.fetch_sub(1);
  // A texture can outlive the engine, in which case there is no back-end left to tell. The
  // back-end gets an object that is being destroyed and must not keep a pointer to it.
  if (Engine* e = current_engine_or_null()) e->render_backend().release_texture(*this);
}

int RenderTexture::live_count() { return g_live_render_textures.load(); }

// --- materials ------------------------------------------------------------------------------

Material::Material(std::string shader) : shader_(std::move(shader)), name_(shader_) {
  // The properties each known shader declares, with their defaults.
  if (shader_ == "Skybox") {
    // Skybox returns before the common properties are added, so it starts without _Color and
    // _MainTex.
    colors_["_SkyTint"] = glm::vec4(0.5f, 0.5f, 0.5f, 1.f);
    colors_["_GroundColor"] = glm::vec4(0.37f, 0.35f, 0.34f, 1.f);
    floats_["_Exposure"] = 1.3f;
    return;
  }
  colors_["_Color"] = glm::vec4(1.f);
  // An empty slot already counts as a property, so has_property() is true before a texture is
  // assigned.
  textures_["_MainTex"] = {};
  if (shader_ == "Mirror") textures_["_ReflectionTex"] = {};
}

// A missing colour reads as all zeros, alpha included; has_property() tells that apart from a
// stored zero.
glm::vec4 Material::get_color(std::string_view prop) const {
  auto it = colors_.find(prop);
  return it == colors_.end() ? glm::vec4(0.f) : it->second;
}
void Material::set_color(std::string_view prop, glm::vec4 c) {
  auto it = colors_.find(prop);
  if (it == colors_.end())
    colors_.emplace(std::string(prop), c);
  else
    it->second = c;
}
float Material::get_float(std::string_view prop) const {
  auto it = floats_.find(prop);
  return it == floats_.end() ? 0.f : it->second;
}
void Material::set_float(std::string_view prop, float v) {
  auto it = floats_.find(prop);
  if (it == floats_.end())
    floats_.emplace(std::string(prop), v);
  else
    it->second = v;
}

// Setting a value also creates the property, so this is true for names the shader did not declare
// but someone has set.
bool Material::has_property(std::string_view prop) const {
  return textures_.find(prop) != textures_.end() || colors_.find(prop) != colors_.end() ||
         floats_.find(prop) != floats_.end();
}

namespace {
// Finds the slot or adds a default one. The reference survives later insertions, since std::map
// does not move its entries.
Material::TextureSlot& slot_of(std::map<std::string, Material::TextureSlot, std::less<>>& m,
                               std::string_view prop) {
  auto it = m.find(prop);
  if (it == m.end()) it = m.emplace(std::string(prop), Material::TextureSlot{}).first;
  return it->second;
}
}  // namespace

// Called only for the side effect: a slot that exists keeps its texture, offset and scale.
void Material::declare_texture(std::string_view prop) { slot_of(textures_, prop); }

std::shared_ptr<Texture> Material::get_texture(std::string_view prop) const {
  auto it = textures_.find(prop);
  return it == textures_.end() ? nullptr : it->second.texture;
}
void Material::set_texture(std::string_view prop, std::shared_ptr<Texture> tex) {
  slot_of(textures_, prop).texture = std::move(tex);
}
glm::vec2 Material::get_texture_offset(std::string_view prop) const {
  auto it = textures_.find(prop);
  return it == textures_.end() ? glm::vec2(0.f) : it->second.offset;
}
// On an unknown name this creates the property without a texture, as set_texture_scale() does.
void Material::set_texture_offset(std::string_view prop, glm::vec2 offset) {
  slot_of(textures_, prop).offset = offset;
}
// The fallback is 1, where the offset's is 0: together they leave texture coordinates unchanged.
glm::vec2 Material::get_texture_scale(std::string_view prop) const {
  auto it = textures_.find(prop);
  return it == textures_.end() ? glm::vec2(1.f) : it->second.scale;
}
void Material::set_texture_scale(std::string_view prop, glm::vec2 scale) {
  slot_of(textures_, prop).scale = scale;
}
Material::TextureSlot& Material::texture_slot(std::string_view prop) {
  return slot_of(textures_, prop);
}
// A missing colour is created as zeros, the value get_color() already reported. For _Color this
// matters: an absent one counts as opaque, but the created one has alpha 0 and makes
// is_transparent() true until it is written.
glm::vec4& Material::color_slot(std::string_view prop) {
  auto it = colors_.find(prop);
  if (it == colors_.end()) it = colors_.emplace(std::string(prop), glm::vec4(0.f)).first;
  return it->second;
}

// --- renderers ------------------------------------------------------------------------------

Material& MeshRenderer::material() {
  if (shared_materials.empty()) shared_materials.push_back(nullptr);
  auto& first = shared_materials[0];
  // The first call replaces slot 0 with a private copy, so edits don't reach other renderers using
  // the same material; later calls return that copy. If another material has been put into slot 0
  // since, the pointers differ and that one is copied in turn.
  if (!own_material_ || first.get() != instance_) {
    auto copy = first ? std::make_shared<Material>(*first) : std::make_shared<Material>();
    copy->set_name(copy->name() + " (Instance)");
    first = std::move(copy);
    instance_ = first.get();
    own_material_ = true;
  }
  return *first;
}

void MeshRenderer::world_bounds(glm::vec3& min, glm::vec3& max) const {
  const glm::mat4 m = transform().local_to_world();
  if (!mesh) {
    // Without a mesh the box shrinks to the object's world position.
    min = max = glm::vec3(m[3]);
    return;
  }
  // The box of the eight transformed corners: the centre moves, each world half-extent is the
  // sum of the local half-extents weighted by the absolute matrix entries.
  const glm::vec3 centre = (mesh->bounds_min + mesh->bounds_max) * 0.5f;
  const glm::vec3 half = (mesh->bounds_max - mesh->bounds_min) * 0.5f;
  const glm::vec3 c = glm::vec3(m * glm::vec4(centre, 1.f));
  // A unit cube turned 45 degrees about y has |0.707| in x from both its x and z axes, so the x
  // half-extent is 0.5 * 0.707 + 0.5 * 0.707 = 0.707. The absolute values also keep the extents
  // positive under mirroring scales.
  const glm::vec3 e = glm::abs(glm::vec3(m[0])) * half.x + glm::abs(glm::vec3(m[1])) * half.y +
                      glm::abs(glm::vec3(m[2])) * half.z;
  min = c - e;
  max = c + e;
}

// Only the alpha of _Color decides; a texture's own alpha is not looked at, and a material without
// _Color is opaque.
bool is_transparent(const Material& material) {
  const auto& colours = material.colors();
  const auto it = colours.find(std::string_view("_Color"));
  return it != colours.end() && it->second.a < 1.f;
}

// --- culling --------------------------------------------------------------------------------

Frustum Frustum::from_matrix(const glm::mat4& vp) {
  // Rows of the matrix (glm is column-major: row i is vp[c][i]).
  auto row = [&](int i) { return glm::vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
  // A point is inside when -w <= x <= w in clip space, and likewise for y and z. The left side, x
  // + w >= 0, is the plane r3 + r0. The order is left, right, bottom, top, near, far, with normals
  // pointing inwards. The planes are not normalised: the sign of a result is meaningful, its size
  // is not a distance.
  const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Frustum f;
  f.planes[0] = r3 + r0;
  f.planes[1] = r3 - r0;
  f.planes[2] = r3 + r1;
  f.planes[3] = r3 - r1;
  f.planes[4] = r3 + r2;
  f.planes[5] = r3 - r2;
  return f;
}

bool Frustum::intersects(const glm::vec3& min, const glm::vec3& max) const {
  for (const glm::vec4& p : planes) {
    // The corner furthest along the plane's normal.
    const glm::vec3 far(p.x >= 0.f ? max.x : min.x, p.y >= 0.f ? max.y : min.y,
                        p.z >= 0.f ? max.z : min.z);
    // If even this corner is behind a plane, the whole box is. For the plane x <= 5, stored as
    // (-1, 0, 0, 5), a box from 6 to 8 gives -6 + 5 = -1 and is rejected, while one from 4 to 8
    // gives 1 and stays.
    if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0.f) return false;
  }
  // Not proof of visibility: a box near a corner of the frustum can be outside without being
  // wholly behind any one plane. The test errs towards drawing.
  return true;
}

// --- cameras --------------------------------------------------------------------------------

Frustum Camera::culling_frustum() const {
  glm::mat4 vp = projection_matrix() * world_to_camera_matrix();
  const glm::vec4 r = glm::clamp(scissor_rect, 0.f, 1.f);
  const float x0 = r.x * 2.f - 1.f, y0 = r.y * 2.f - 1.f;
  const float x1 = std::min(r.x + r.z, 1.f) * 2.f - 1.f, y1 = std::min(r.y + r.w, 1.f) * 2.f - 1.f;
  if (x1 - x0 < 2.f || y1 - y0 < 2.f) {
    // Clip space stretched so that the rectangle fills it: x' = (2x - (x0 + x1) w) / (x1 - x0).
    glm::mat4 s(1.f);
    // The lower limit avoids a division by zero for an empty rectangle. For the right half of the
    // view, x0 = 0 and x1 = 1 give x' = 2x - w, which maps 0 to -w and w to w.
    const float dx = std::max(x1 - x0, 1e-6f), dy = std::max(y1 - y0, 1e-6f);
    s[0][0] = 2.f / dx;
    s[3][0] = -(x0 + x1) / dx;
    s[1][1] = 2.f / dy;
    s[3][1] = -(y0 + y1) / dy;
    vp = s * vp;
  }
  return Frustum::from_matrix(vp);
}

float Camera::effective_aspect() const {
  // An explicit aspect wins, then the shape of the target texture, then the camera's part of the
  // screen. On a 1920 by 1080 screen, a rect of half width and full height gives 960 / 1080, about
  // 0.89.
  if (aspect > 0.f) return aspect;
  if (target_texture && target_texture->height() > 0)
    return static_cast<float>(target_texture->width()) /
           static_cast<float>(target_texture->height());
  const glm::ivec2 screen = engine().render_backend().screen_size();
  const float w = static_cast<float>(screen.x) * rect.z;
  const float h = static_cast<float>(screen.y) * rect.w;
  return h > 0.f ? w / h : 1.f;
}

glm::mat4 Camera::world_to_camera_matrix() const {
  if (view_override_) return *view_override_;
  // The camera looks along its object's +z, while camera space looks down -z, so z is negated
  // last: a point 5 units ahead ends up at z = -5. An override is returned as it is and must
  // already follow this convention.
  return glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * transform().world_to_local();
}

glm::mat4 Camera::projection_matrix() const {
  if (projection_override_) return *projection_override_;
  const float a = effective_aspect();
  if (orthographic) {
    // orthographic_size is half the visible height: size 5 with aspect 2 shows 20 by 10 units.
    const float h = orthographic_size;
    return glm::ortho(-h * a, h * a, -h, h, near_clip, far_clip);
  }
  return glm::perspective(glm::radians(field_of_view), a, near_clip, far_clip);
}

glm::mat4 Camera::calculate_oblique_matrix(const glm::vec4& clip_plane) const {
  glm::mat4 p = projection_matrix();
  auto sgn = [](float v) { return v > 0.f ? 1.f : (v < 0.f ? -1.f : 0.f); };
  // The camera-space position of the far-plane corner lying furthest in the direction of the clip
  // plane's normal. Choosing it by the signs of the plane's x and y assumes a projection that
  // doesn't mirror those axes.
  const glm::vec4 q = glm::inverse(p) * glm::vec4(sgn(clip_plane.x), sgn(clip_plane.y), 1.f, 1.f);
  const float d = glm::dot(clip_plane, q);
  // The plane passes through that corner, so the scale below would divide by zero; the ordinary
  // projection is returned instead.
  if (d == 0.f) return p;
  // The near plane is row 3 + row 2, so setting row 2 to c - row 3 makes it c. The factor makes c
  // · q equal 2, which puts the corner at depth 2 - 1 = 1, on the far plane. Check with near 1,
  // far 2 and the plane (0, 0, -1, -1): d = 0.5, c = (0, 0, -4, -4), and row 2 becomes (0, 0, -3,
  // -4), the same as the ordinary perspective matrix.
  const glm::vec4 c = clip_plane * (2.f / d);
  // glm is column-major: row 2 of P is p[i][2].
  for (int i = 0; i < 4; ++i) p[i][2] = c[i] - p[i][3];
  return p;
}

void Camera::render() { engine().render_camera(*this); }

// --- null back-end --------------------------------------------------------------------------

void NullRenderBackend::draw_camera(const Camera& camera, const std::vector<DrawItem>& items,
                                    const std::vector<Light*>& /*lights*/,
                                    const RenderSettings& /*settings*/) {
  // Nothing is drawn, only counted. A draw into a texture raises both camera_draws and
  // texture_draws, so their difference is the number of draws to the screen.
  ++camera_draws;
  item_draws += items.size();
  if (camera.target_texture) ++texture_draws;
}

}  // namespace engine
