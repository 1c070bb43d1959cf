// Render walk back-end.
//
// Meshes are uploaded once, keyed by Mesh::id; render textures get a framebuffer the first time
// they are drawn into or sampled; a procedural pattern is uploaded, with its mipmaps made on the
// CPU, the first time a material samples it (made by then on a worker thread started with the
// window, else made there). A frame in steady play only binds and draws: no allocation (the
// maps are filled on first sight only).
// Shaders are written once and compiled as GLSL 3.30 core or GLSL ES 3.00 by their version line.
#include "app/desktop/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iterator>

#include "app/desktop/procedural_textures.h"

namespace desktop {
namespace {

// Diffuse and ambient light per vertex: the same as per pixel on flat faces (every face of the
// boxes the levels are built of), and the pixels are what a software rasteriser pays for.
const char* kLitVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat3 u_normal_mat;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_cam_pos;
out vec3 v_eye;  // from the camera to the point, world space
out vec3 v_normal;
out vec3 v_light;
out vec2 v_uv;
out vec4 v_clip;
void main() {
  vec4 world = u_model * vec4(a_pos, 1.0);
  v_eye = world.xyz - u_cam_pos;
  vec3 n = normalize(u_normal_mat * a_normal);
  v_normal = n;
  float diff = max(dot(n, -u_light_dir), 0.0);
  v_light = u_ambient * (0.8 + 0.35 * n.y) + u_light_color * diff;
  v_uv = a_uv;
  v_clip = u_proj * u_view * world;
  gl_Position = v_clip;
}
)";

// Shared lighting: one directional light, hemispheric ambient, a little specular, fog. Compiled
// once per set of features a draw needs (TEXTURED, SPECULAR, FOG): a software rasteriser runs
// every branch of a shader for every pixel, so a feature left out costs nothing.
const char* kLitCommon = R"(
in vec3 v_eye;
in vec3 v_normal;
in vec3 v_light;
in vec2 v_uv;
in vec4 v_clip;
uniform vec4 u_color;
uniform sampler2D u_tex;
uniform vec4 u_tex_st;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec4 u_fog_color;
uniform float u_fog_density;
out vec4 frag;
vec4 base_colour() {
#ifdef TEXTURED
  return u_color * texture(u_tex, v_uv * u_tex_st.xy + u_tex_st.zw);
#else
  return u_color;
#endif
}
vec3 lit(vec3 albedo) {
  vec3 c = albedo * v_light;
#ifdef SPECULAR
  vec3 n = normalize(v_normal);
  vec3 h = normalize(normalize(-v_eye) - u_light_dir);
  // The 48th power by squaring: exact, and far cheaper than pow's exp2(log2).
  float s = max(dot(n, h), 0.0);
  float s2 = s * s;
  float s4 = s2 * s2;
  float s8 = s4 * s4;
  float s16 = s8 * s8;
  c += u_light_color * (s16 * s16 * s16) * 0.35;
#endif
  return c;
}
vec3 fogged(vec3 c) {
#ifdef FOG
  float d2 = dot(v_eye, v_eye) * (u_fog_density * u_fog_density);
  return mix(u_fog_color.rgb, c, exp(-d2));
#else
  return c;
#endif
}
)";

const char* kStandardFs = R"(
void main() {
  vec4 b = base_colour();
  frag = vec4(fogged(lit(b.rgb)), b.a);
}
)";

const char* kUnlitFs = R"(
void main() {
  vec4 b = base_colour();
  frag = vec4(fogged(b.rgb), b.a);
}
)";

// The reflection was rendered with the same projection as this view, so the mirror samples it at
// its own screen position.
const char* kMirrorFs = R"(
uniform sampler2D u_refl;
void main() {
  vec2 screen = (v_clip.xy / v_clip.w) * 0.5 + 0.5;
  vec3 refl = texture(u_refl, screen).rgb;
  vec4 b = base_colour();
  vec3 surface = lit(b.rgb) * 0.18;
  frag = vec4(fogged(refl * b.rgb * 0.9 + surface), b.a);
}
)";

// The ray through each pixel is linear across the screen, so the vertices give it and the pixels
// only normalise it. It comes from the projection's x/y terms only: a mirror's oblique near plane
// changes the depth terms and must not bend the sky.
const char* kSkyVs = R"(
uniform mat3 u_sky_rot;   // view space to world, rotation part
uniform vec4 u_sky_proj;  // projection x and y scale and offset
out vec3 v_dir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_dir = u_sky_rot * vec3((p.x + u_sky_proj.z) / u_sky_proj.x,
                           (p.y + u_sky_proj.w) / u_sky_proj.y, -1.0);
  gl_Position = vec4(p, 1.0, 1.0);  // the far plane: drawn last, only where nothing else is
}
)";

const char* kSkyFs = R"(
in vec3 v_dir;
uniform vec4 u_sky_tint;
uniform vec4 u_ground;
uniform float u_exposure;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
out vec4 frag;
void main() {
  vec3 d = normalize(v_dir);
  vec3 horizon = mix(u_sky_tint.rgb, vec3(1.0), 0.55);
  // Above the horizon towards the tint, below it towards the ground: one pow for either side.
  bool up = d.y >= 0.0;
  float t = pow(up ? d.y : min(-d.y * 3.0, 1.0), up ? 0.55 : 0.6);
  vec3 c = mix(horizon, up ? u_sky_tint.rgb : u_ground.rgb, t);
  // The sun's disc (400th power) and glow (12th) by squaring.
  float s = max(dot(d, -u_light_dir), 0.0);
  float s2 = s * s;
  float s4 = s2 * s2;
  float s8 = s4 * s4;
  float s16 = s8 * s8;
  float s32 = s16 * s16;
  float s64 = s32 * s32;
  float s128 = s64 * s64;
  float s400 = s128 * s128 * s128 * s16;
  c += u_light_color * (s400 * 1.5 + s8 * s4 * 0.12);
  frag = vec4(c * u_exposure, 1.0);
}
)";

glm::vec4 colour_of(const engine::Material& m, std::string_view prop, glm::vec4 fallback) {
  const auto& cs = m.colors();
  auto it = cs.find(prop);
  return it == cs.end() ? fallback : it->second;
}

}  // namespace

std::string shader_source_for(const char* body, bool gles, bool fragment) {
  std::string s = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                       : "#version 330 core\n";
  (void)fragment;
  s += body;
  return s;
}

GLuint compile_shader(GLenum kind, const char* body, bool gles, const char* what,
                      std::string* error) {
  const std::string src = shader_source_for(body, gles, kind == GL_FRAGMENT_SHADER);
  GLuint sh = gl.CreateShader(kind);
  const char* text = src.c_str();
  gl.ShaderSource(sh, 1, &text, nullptr);
  gl.CompileShader(sh);
  GLint ok = 0;
  gl.GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl.GetShaderInfoLog(sh, sizeof log, nullptr, log);
    if (error) *error = std::string(what) + log;
    gl.DeleteShader(sh);
    return 0;
  }
  return sh;
}

GlRenderer::~GlRenderer() {
  if (!gl.DeleteProgram) return;
  for (auto& shader : lit_)
    for (GlProgram& p : shader)
      if (p.id) gl.DeleteProgram(p.id);
  if (sky_.id) gl.DeleteProgram(sky_.id);
  if (lit_vs_) gl.DeleteShader(lit_vs_);
  for (auto& [id, m] : meshes_) {
    gl.DeleteBuffers(1, &m.vbo);
    gl.DeleteBuffers(1, &m.ebo);
    gl.DeleteVertexArrays(1, &m.vao);
  }
  for (auto& [id, t] : targets_) free_target(t);
  free_target(screen_target_);
  free_target(scene_target_);
  for (auto& [name, tex] : patterns_) gl.DeleteTextures(1, &tex);
  if (white_) gl.DeleteTextures(1, &white_);
  if (sky_vao_) gl.DeleteVertexArrays(1, &sky_vao_);
}

namespace {

const char* const kCompileFailed = "shader compile failed: ";

// The window's, set once per process and kept across relaunches, so nothing of it is game state
// to reset.
ProgramCache program_cache;

bool load_cached(GLuint& program, const ProgramCache::Binary& binary) {
  program = gl.CreateProgram();
  gl.ProgramBinary(program, binary.format, binary.data.data(),
                   static_cast<GLsizei>(binary.data.size()));
  GLint ok = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return true;
  gl.DeleteProgram(program);
  program = 0;
  return false;
}

void store_binary(GLuint program, bool gles, const char* vs, const char* fs) {
  GLint size = 0;
  gl.GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &size);
  if (size <= 0) return;
  ProgramCache::Binary binary;
  binary.data.resize(static_cast<std::size_t>(size));
  GLsizei written = 0;
  GLenum format = 0;
  gl.GetProgramBinary(program, size, &written, &format, binary.data.data());
  if (written <= 0) return;
  binary.data.resize(static_cast<std::size_t>(written));
  binary.format = format;
  program_cache.store(gles, vs, fs, binary);
}

}  // namespace

std::string gl_driver_identity() {
  std::string id;
  for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
    const auto* text = reinterpret_cast<const char*>(gl.GetString(name));
    id += text ? text : "?";
    id += '\n';
  }
  return id;
}

void set_program_cache(ProgramCache cache) {
  GLint formats = 0;
  if (gl.GetIntegerv) gl.GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  const bool usable =
      gl.GetProgramBinary && gl.ProgramBinary && gl.ProgramParameteri && formats > 0;
  program_cache = usable ? std::move(cache) : ProgramCache();
}

bool build_cached_program(GLuint& program, const char* vs, const char* fs, bool gles,
                          GLuint* shared_vs, const char* what, std::string* error) {
  const bool cached = program_cache.enabled();
  if (cached) {
    if (std::optional<ProgramCache::Binary> binary = program_cache.load(gles, vs, fs))
      if (load_cached(program, *binary)) return true;
  }
  GLuint v = shared_vs ? *shared_vs : 0;
  if (!v) {
    v = compile_shader(GL_VERTEX_SHADER, vs, gles, what, error);
    if (!v) return false;
    if (shared_vs) *shared_vs = v;
  }
  GLuint f = compile_shader(GL_FRAGMENT_SHADER, fs, gles, what, error);
  if (!f) {
    if (!shared_vs) gl.DeleteShader(v);
    return false;
  }
  program = gl.CreateProgram();
  if (cached) gl.ProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  gl.AttachShader(program, v);
  gl.AttachShader(program, f);
  gl.LinkProgram(program);
  if (!shared_vs) gl.DeleteShader(v);
  gl.DeleteShader(f);
  GLint ok = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) {
      char text[2048] = {};
      gl.GetProgramInfoLog(program, sizeof text, nullptr, text);
      *error = std::string("shader link failed: ") + text;
    }
    return false;
  }
  if (cached) store_binary(program, gles, vs, fs);
  return true;
}

bool GlRenderer::build_program(GlProgram& p, const char* vs, const char* fs, std::string* error,
                               GLuint* shared_vs) {
  if (!build_cached_program(p.id, vs, fs, gles_, shared_vs, kCompileFailed, error)) return false;
  auto loc = [&](const char* n) { return gl.GetUniformLocation(p.id, n); };
  p.model = loc("u_model");
  p.view = loc("u_view");
  p.proj = loc("u_proj");
  p.normal_mat = loc("u_normal_mat");
  p.color = loc("u_color");
  p.tex = loc("u_tex");
  p.tex_st = loc("u_tex_st");
  p.refl = loc("u_refl");
  p.light_dir = loc("u_light_dir");
  p.light_color = loc("u_light_color");
  p.ambient = loc("u_ambient");
  p.fog_color = loc("u_fog_color");
  p.fog_density = loc("u_fog_density");
  p.cam_pos = loc("u_cam_pos");
  p.sky_tint = loc("u_sky_tint");
  p.ground = loc("u_ground");
  p.exposure = loc("u_exposure");
  p.sky_rot = loc("u_sky_rot");
  p.sky_proj = loc("u_sky_proj");
  gl.UseProgram(p.id);
  if (p.tex >= 0) gl.Uniform1i(p.tex, 0);
  if (p.refl >= 0) gl.Uniform1i(p.refl, 1);
  return true;
}

namespace {

// One sampling state for white and every pattern: a software driver compiles a shader variant
// for each state a draw samples with. Bilinear in the nearest mip level: on software GL
// trilinear filtering costs twice the texel reads per pixel for a difference hard to see on
// these patterns.
void set_pattern_sampling() {
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace

unsigned lit_features(bool textured, const engine::RenderSettings& settings) {
  unsigned f = textured ? kLitTextured : 0u;
  if (settings.pixel_light_count > 0) f |= kLitSpecular;
  if (settings.fog_density > 0.f) f |= kLitFog;
  return f;
}

bool GlRenderer::build_lit(GlProgram& p, LitShader shader, unsigned features, std::string* error) {
  std::string fs;
  if (features & kLitTextured) fs += "#define TEXTURED\n";
  if (features & kLitSpecular) fs += "#define SPECULAR\n";
  if (features & kLitFog) fs += "#define FOG\n";
  fs += kLitCommon;
  fs += shader == LitShader::Mirror  ? kMirrorFs
        : shader == LitShader::Unlit ? kUnlitFs
                                     : kStandardFs;
  return build_program(p, kLitVs, fs.c_str(), error, &lit_vs_);
}

const GlProgram& GlRenderer::lit_program(LitShader shader, unsigned features) {
  GlProgram& p = lit_[static_cast<int>(shader)][features];
  if (p.id) return p;
  GlProgram built;
  if (build_lit(built, shader, features, nullptr)) {
    p = built;
    return p;
  }
  if (built.id) gl.DeleteProgram(built.id);
  // The set with every feature stands in (a draw without a program would leave a hole).
  GlProgram& full = lit_[static_cast<int>(shader)][kLitFeatureSets - 1];
  if (&full != &p && !full.id) {
    GlProgram fallback;
    if (build_lit(fallback, shader, kLitFeatureSets - 1, nullptr))
      full = fallback;
    else if (fallback.id)
      gl.DeleteProgram(fallback.id);
  }
  return full;
}

bool GlRenderer::init(std::string* error) {
  // The sky's program and the standard shader with every feature (the lighting's lines
  // checked at start-up). The other sets are linked when a draw first needs one: the first
  // menu frame draws three, none of them a full set, and on software GL each program costs
  // milliseconds. The lit programs share one vertex stage, compiled when one is not cached.
  if (!build_lit(lit_[0][kLitFeatureSets - 1], LitShader::Standard, kLitFeatureSets - 1, error))
    return false;
  if (!build_program(sky_, kSkyVs, kSkyFs, error)) return false;
  gl.GenVertexArrays(1, &sky_vao_);
  // The stand-in for "no texture" at once; the patterns when a material first samples one.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  gl.GenTextures(1, &white_);
  gl.BindTexture(GL_TEXTURE_2D, white_);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  set_pattern_sampling();
  patterns_.reserve(std::size(kProceduralPatterns));
  return true;
}

GLuint GlRenderer::pattern_texture(std::string_view name) {
  for (const auto& [known, tex] : patterns_)
    if (known == name) return tex;
  if (name == "white" || std::find(std::begin(kProceduralPatterns), std::end(kProceduralPatterns),
                                   name) == std::end(kProceduralPatterns))
    return white_;
  std::optional<PatternMips> ready = take_prepared_pattern(name, kPatternSize);
  const PatternMips mips = ready ? std::move(*ready) : build_pattern_mips(name, kPatternSize);
  GLuint tex = 0;
  gl.GenTextures(1, &tex);
  gl.BindTexture(GL_TEXTURE_2D, tex);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  int size = mips.size;
  for (std::size_t mip = 0; mip < mips.levels.size(); ++mip, size = std::max(size / 2, 1))
    gl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(mip), GL_RGBA8, size, size, 0, GL_RGBA,
                  GL_UNSIGNED_BYTE, mips.levels[mip].data());
  set_pattern_sampling();
  patterns_.emplace_back(std::string(name), tex);
  return tex;
}

const GlRenderer::GpuMesh& GlRenderer::mesh_for(const engine::Mesh& mesh) {
  auto it = meshes_.find(mesh.id);
  if (it != meshes_.end()) return it->second;
  // Interleaved position, normal, uv; missing attributes read as zero.
  std::vector<float> v;
  v.reserve(mesh.positions.size() * 8);
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    const glm::vec3 p = mesh.positions[i];
    const glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
    const glm::vec2 t = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0.f);
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
  }
  GpuMesh g;
  gl.GenVertexArrays(1, &g.vao);
  gl.BindVertexArray(g.vao);
  gl.GenBuffers(1, &g.vbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                GL_STATIC_DRAW);
  gl.GenBuffers(1, &g.ebo);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                mesh.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                         reinterpret_cast<const void*>(3 * sizeof(float)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                         reinterpret_cast<const void*>(6 * sizeof(float)));
  gl.BindVertexArray(0);
  g.count = static_cast<GLsizei>(mesh.indices.size());
  return meshes_.emplace(mesh.id, g).first->second;
}

GlRenderer::GpuTarget& GlRenderer::target_for(const engine::RenderTexture& rt) {
  auto it = targets_.find(rt.id());
  if (it != targets_.end()) return it->second;
  GpuTarget t;
  make_target(t, rt.width(), rt.height(), rt.depth_bits() > 16);
  return targets_.emplace(rt.id(), t).first->second;
}

void GlRenderer::free_target(GpuTarget& t) {
  if (t.fbo) gl.DeleteFramebuffers(1, &t.fbo);
  if (t.color) gl.DeleteTextures(1, &t.color);
  if (t.depth) gl.DeleteRenderbuffers(1, &t.depth);
  t = GpuTarget{};
}

void GlRenderer::set_render_scale(float scale) {
  render_scale_ = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.f) : 1.f;
}

void GlRenderer::bind_screen() { gl.BindFramebuffer(GL_FRAMEBUFFER, scene_fbo_); }

void GlRenderer::copy_frame_to_window() {
  if (!last_.kept || !screen_target_.fbo) return;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, screen_target_.fbo);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.BlitFramebuffer(0, 0, screen_target_.width, screen_target_.height, 0, 0, screen_.x, screen_.y,
                     GL_COLOR_BUFFER_BIT, GL_NEAREST);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::bind_frame_for_reading() {
  if (!last_.kept || !screen_target_.fbo) return false;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, screen_target_.fbo);
  return true;
}

void GlRenderer::clear_kept_frame_and_copy() {
  if (screen_target_.width != screen_.x || screen_target_.height != screen_.y) {
    free_target(screen_target_);
    make_target(screen_target_, screen_.x, screen_.y, true);
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, screen_target_.fbo);
  gl.Viewport(0, 0, screen_.x, screen_.y);
  gl.DepthMask(GL_TRUE);
  gl.ClearColor(0.05f, 0.06f, 0.08f, 1.f);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, screen_target_.fbo);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.BlitFramebuffer(0, 0, screen_.x, screen_.y, 0, 0, screen_.x, screen_.y, GL_COLOR_BUFFER_BIT,
                     GL_NEAREST);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::make_target(GpuTarget& t, int width, int height, bool deep_depth) {
  GLint previous = 0;
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  t.width = std::max(width, 1);
  t.height = std::max(height, 1);
  gl.GenTextures(1, &t.color);
  gl.BindTexture(GL_TEXTURE_2D, t.color);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.GenRenderbuffers(1, &t.depth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
  gl.RenderbufferStorage(GL_RENDERBUFFER, deep_depth ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                         t.width, t.height);
  gl.GenFramebuffers(1, &t.fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  // Never sampled before it is drawn into: start black rather than undefined.
  gl.ClearColor(0, 0, 0, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Made lazily, possibly in the middle of a camera's draw: put its target back.
  gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

GLuint GlRenderer::texture_for(const engine::Texture* texture) {
  if (!texture) return white_;
  if (auto* rt = dynamic_cast<const engine::RenderTexture*>(texture)) {
    if (texture == current_target_) return white_;  // a target cannot sample itself
    return target_for(*rt).color;
  }
  if (auto* pt = dynamic_cast<const engine::ProceduralTexture*>(texture))
    return pattern_texture(pt->pattern());
  return white_;
}

void GlRenderer::release_texture(const engine::Texture& texture) {
  auto it = targets_.find(texture.id());
  if (it == targets_.end() || !gl.DeleteFramebuffers) return;
  free_target(it->second);
  targets_.erase(it);
}

void GlRenderer::begin_frame() {
  stats_ = {};
  stats_.kept = keep_frames_;
  if (keep_frames_ && (screen_target_.width != screen_.x || screen_target_.height != screen_.y)) {
    free_target(screen_target_);
    make_target(screen_target_, screen_.x, screen_.y, true);
  }
  frame_fbo_ = keep_frames_ ? screen_target_.fbo : 0;
  scene_size_ = screen_;
  scene_fbo_ = frame_fbo_;
  if (render_scale_ < 1.f) {
    scene_size_ = glm::max(glm::ivec2(glm::round(glm::vec2(screen_) * render_scale_)), 1);
    if (scene_target_.width != scene_size_.x || scene_target_.height != scene_size_.y) {
      free_target(scene_target_);
      make_target(scene_target_, scene_size_.x, scene_size_.y, true);
    }
    scene_fbo_ = scene_target_.fbo;
  }
  stats_.scene_size = scene_size_;
  bind_screen();
  gl.Viewport(0, 0, scene_size_.x, scene_size_.y);
  // Cleared by the first screen camera unless it covers the whole view itself.
  frame_cleared_ = false;
}

void GlRenderer::clear_frame() {
  frame_cleared_ = true;
  ++stats_.frame_clears;
  bind_screen();
  gl.Viewport(0, 0, scene_size_.x, scene_size_.y);
  gl.DepthMask(GL_TRUE);
  gl.ClearColor(0.05f, 0.06f, 0.08f, 1.f);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::draw_sky(const engine::Camera& camera, const engine::Material& sky,
                          const glm::mat4& view, const glm::mat4& proj, const glm::vec3& light_dir,
                          const glm::vec3& light_color) {
  (void)camera;
  gl.UseProgram(sky_.id);
  const glm::mat3 inv_rot = glm::inverse(glm::mat3(view));
  gl.UniformMatrix3fv(sky_.sky_rot, 1, GL_FALSE, glm::value_ptr(inv_rot));
  const bool ortho = proj[3][3] != 0.f;
  gl.Uniform4f(sky_.sky_proj, ortho ? 1e6f : proj[0][0], ortho ? 1e6f : proj[1][1],
               ortho ? 0.f : proj[2][0], ortho ? 0.f : proj[2][1]);
  const glm::vec4 tint = colour_of(sky, "_SkyTint", {0.35f, 0.55f, 0.9f, 1.f});
  const glm::vec4 ground = colour_of(sky, "_GroundColor", {0.36f, 0.33f, 0.3f, 1.f});
  float exposure = sky.get_float("_Exposure");
  if (exposure <= 0.f) exposure = 1.f;
  gl.Uniform4f(sky_.sky_tint, tint.r, tint.g, tint.b, tint.a);
  gl.Uniform4f(sky_.ground, ground.r, ground.g, ground.b, ground.a);
  gl.Uniform1f(sky_.exposure, exposure);
  gl.Uniform3f(sky_.light_dir, light_dir.x, light_dir.y, light_dir.z);
  gl.Uniform3f(sky_.light_color, light_color.x, light_color.y, light_color.z);
  // Last of the opaque things, at the far plane: only pixels nothing else covered are shaded.
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.DepthMask(GL_FALSE);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_BLEND);
  gl.BindVertexArray(sky_vao_);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  gl.DepthMask(GL_TRUE);
}

void GlRenderer::draw_queued(const Queued& q, const GlProgram*& bound, const glm::mat4& view,
                             const glm::mat4& proj, const glm::vec3& light_dir,
                             const glm::vec3& light_color, const glm::vec3& cam_pos,
                             const engine::RenderSettings& settings) {
  const GlProgram* p = q.program;
  const engine::Material* mat = q.material;
  if (p != bound) {
    bound = p;
    gl.UseProgram(p->id);
    gl.UniformMatrix4fv(p->view, 1, GL_FALSE, glm::value_ptr(view));
    gl.UniformMatrix4fv(p->proj, 1, GL_FALSE, glm::value_ptr(proj));
    gl.Uniform3f(p->light_dir, light_dir.x, light_dir.y, light_dir.z);
    gl.Uniform3f(p->light_color, light_color.x, light_color.y, light_color.z);
    gl.Uniform3f(p->ambient, settings.ambient.x, settings.ambient.y, settings.ambient.z);
    gl.Uniform4f(p->fog_color, settings.fog_color.r, settings.fog_color.g, settings.fog_color.b,
                 settings.fog_color.a);
    gl.Uniform1f(p->fog_density, settings.fog_density);
    gl.Uniform3f(p->cam_pos, cam_pos.x, cam_pos.y, cam_pos.z);
  }
  const glm::mat4& model = q.item->model;
  gl.UniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(model));
  const glm::mat3 nm = glm::inverseTranspose(glm::mat3(model));
  gl.UniformMatrix3fv(p->normal_mat, 1, GL_FALSE, glm::value_ptr(nm));

  glm::vec4 colour(1.f);
  glm::vec4 st(1.f, 1.f, 0.f, 0.f);
  const engine::Texture* refl_tex = nullptr;
  if (mat) {
    colour = colour_of(*mat, "_Color", glm::vec4(1.f));
    const auto& slots = mat->textures();
    if (auto it = slots.find(std::string_view("_MainTex")); it != slots.end())
      st = {it->second.scale.x, it->second.scale.y, it->second.offset.x, it->second.offset.y};
    if (q.mirror) {
      if (auto it = slots.find(std::string_view("_ReflectionTex")); it != slots.end())
        refl_tex = it->second.texture.get();
    }
  }
  gl.Uniform4f(p->color, colour.r, colour.g, colour.b, colour.a);
  gl.Uniform4f(p->tex_st, st.x, st.y, st.z, st.w);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, q.main_tex);
  if (q.mirror) {
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, refl_tex ? texture_for(refl_tex) : white_);
    gl.ActiveTexture(GL_TEXTURE0);
  }
  const GpuMesh& m = mesh_for(*q.item->renderer->mesh);
  gl.BindVertexArray(m.vao);
  gl.DrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
  ++stats_.mesh_draws;
  ++stats_.feature_draws[q.features];
}

void GlRenderer::draw_camera(const engine::Camera& camera,
                             const std::vector<engine::DrawItem>& items,
                             const std::vector<engine::Light*>& lights,
                             const engine::RenderSettings& settings) {
  ++stats_.camera_draws;
  // Target and viewport.
  glm::ivec4 vp;
  if (camera.target_texture) {
    GpuTarget& t = target_for(*camera.target_texture);
    gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    vp = {0, 0, t.width, t.height};
    current_target_ = camera.target_texture.get();
    ++stats_.texture_draws;
  } else {
    const glm::vec4 r = camera.rect;
    const bool whole = r.x <= 0.f && r.y <= 0.f && r.x + r.z >= 1.f && r.y + r.w >= 1.f;
    const bool clears = camera.clear_flags == engine::CameraClearFlags::Skybox ||
                        camera.clear_flags == engine::CameraClearFlags::SolidColor;
    if (!frame_cleared_ && !(whole && clears)) clear_frame();
    frame_cleared_ = true;
    bind_screen();
    vp = {static_cast<int>(r.x * scene_size_.x), static_cast<int>(r.y * scene_size_.y),
          static_cast<int>(r.z * scene_size_.x), static_cast<int>(r.w * scene_size_.y)};
    current_target_ = nullptr;
  }
  gl.Viewport(vp.x, vp.y, vp.z, vp.w);
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(vp.x, vp.y, vp.z, vp.w);

  // The first directional light lights everything; without one, a soft light from above.
  glm::vec3 light_dir = glm::normalize(glm::vec3(-0.4f, -1.f, 0.3f));
  glm::vec3 light_color(0.9f);
  for (const engine::Light* l : lights) {
    if (!l || l->type != engine::Light::Type::Directional) continue;
    light_dir = glm::normalize(l->game_object().transform().forward());
    light_color = l->color * l->intensity;
    break;
  }

  const glm::mat4 view = camera.world_to_camera_matrix();
  const glm::mat4 proj = camera.projection_matrix();
  const glm::vec3 cam_pos = glm::vec3(glm::inverse(view)[3]);

  gl.DepthMask(GL_TRUE);
  const glm::vec4 bg = camera.background_color;
  const engine::Material* sky = nullptr;
  switch (camera.clear_flags) {
    case engine::CameraClearFlags::Skybox: {
      auto* own = camera.game_object().get_component<engine::Skybox>();
      if (own && own->enabled() && own->material)
        sky = own->material.get();
      else if (settings.skybox)
        sky = settings.skybox.get();
      // The sky fills every pixel nothing else covers: only depth needs clearing (a clear is a
      // pass over the whole target on a software rasteriser).
      if (sky) {
        gl.Clear(GL_DEPTH_BUFFER_BIT);
      } else {
        gl.ClearColor(bg.r, bg.g, bg.b, 1.f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      }
      break;
    }
    case engine::CameraClearFlags::SolidColor:
      gl.ClearColor(bg.r, bg.g, bg.b, bg.a);
      gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case engine::CameraClearFlags::Depth:
      gl.Clear(GL_DEPTH_BUFFER_BIT);
      break;
    case engine::CameraClearFlags::Nothing:
      break;
  }

  // Sort what this camera draws: opaque front to back (the depth test then rejects hidden
  // pixels before they are shaded), transparent back to front.
  opaque_.clear();
  transparent_.clear();
  std::uint32_t order = 0;
  for (const engine::DrawItem& item : items) {
    const engine::MeshRenderer* r = item.renderer;
    if (!r || !r->mesh || r->mesh->indices.empty()) continue;
    if (!(camera.culling_mask & (1u << (r->game_object().layer() & 31)))) continue;
    const engine::Material* mat = r->shared_material().get();
    LitShader shader = LitShader::Standard;
    if (mat && mat->shader() == "Mirror")
      shader = LitShader::Mirror;
    else if (mat && (mat->shader() == "Unlit" || mat->shader() == "Skybox"))
      shader = LitShader::Unlit;
    const engine::Texture* main_tex = nullptr;
    if (mat) {
      const auto& slots = mat->textures();
      if (auto it = slots.find(std::string_view("_MainTex")); it != slots.end())
        main_tex = it->second.texture.get();
    }
    // Sampling white changes nothing: such draws leave the texture out of their program.
    const GLuint tex = texture_for(main_tex);
    const unsigned features = lit_features(tex != white_, settings);
    const GlProgram* p = &lit_program(shader, features);
    const glm::vec3 centre = (r->mesh->bounds_min + r->mesh->bounds_max) * 0.5f;
    const float depth = -(view * (item.model * glm::vec4(centre, 1.f))).z;
    const Queued q{&item, mat, p, tex, features, shader == LitShader::Mirror, depth, order++};
    if (mat && engine::is_transparent(*mat))
      transparent_.push_back(q);
    else
      opaque_.push_back(q);
  }
  std::sort(opaque_.begin(), opaque_.end(), [](const Queued& a, const Queued& b) {
    return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
  });
  std::sort(transparent_.begin(), transparent_.end(), [](const Queued& a, const Queued& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
  });

  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  // The engine's view flips z (a left-handed world), so counter-clockwise meshes reach the
  // screen clockwise; a reflection flips the winding once more.
  gl.FrontFace(settings.invert_culling ? GL_CCW : GL_CW);
  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_TRUE);

  const GlProgram* bound = nullptr;
  for (const Queued& q : opaque_)
    draw_queued(q, bound, view, proj, light_dir, light_color, cam_pos, settings);
  if (sky) {
    draw_sky(camera, *sky, view, proj, light_dir, light_color);
    bound = nullptr;
    gl.Enable(GL_CULL_FACE);
  }
  if (!transparent_.empty()) {
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    for (const Queued& q : transparent_)
      draw_queued(q, bound, view, proj, light_dir, light_color, cam_pos, settings);
    gl.DepthMask(GL_TRUE);
    stats_.transparent_draws += static_cast<int>(transparent_.size());
  }
  gl.Disable(GL_BLEND);
  gl.BindVertexArray(0);
  gl.Disable(GL_SCISSOR_TEST);
  gl.FrontFace(GL_CCW);
  if (camera.target_texture) {
    bind_screen();
    gl.Viewport(0, 0, scene_size_.x, scene_size_.y);
  }
  current_target_ = nullptr;
}

void GlRenderer::end_frame() {
  if (!frame_cleared_) clear_frame();  // no screen camera drew this frame
  // The 3D view drawn at render scale is scaled up into the frame; the interface goes on top
  // at full size.
  if (scene_fbo_ != frame_fbo_) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo_);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_fbo_);
    gl.BlitFramebuffer(0, 0, scene_size_.x, scene_size_.y, 0, 0, screen_.x, screen_.y,
                       GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, frame_fbo_);
  gl.Viewport(0, 0, screen_.x, screen_.y);
  if (overlay_) overlay_->draw_overlay(screen_);
  last_ = stats_;
}

}  // namespace desktop
