// The OpenGL back-end of the engine's render walk: lit meshes, procedural textures, render
// textures as framebuffers, the gradient sky and the screen-space mirror shader.
//
// Per camera: opaque meshes front to back without blending, then the sky at far depth where
// nothing was drawn, then transparent meshes (`_Color` alpha below 1) back to front, blended,
// without depth writes. Frames go straight into the window unless they are kept for reading.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/desktop/gl_api.h"
#include "app/desktop/program_cache.h"
#include "engine/render.h"

namespace desktop {

/// Something drawn over the 3D view at the end of every frame (the interface, ad overlays).
class FrameOverlay {
 public:
  virtual ~FrameOverlay() = default;
  virtual void draw_overlay(glm::ivec2 screen_size) = 0;
};

/// A compiled program and the uniform locations the renderer sets.
struct GlProgram {
  GLuint id = 0;
  GLint model = -1, view = -1, proj = -1, normal_mat = -1;
  GLint color = -1, tex = -1, tex_st = -1, refl = -1;
  GLint light_dir = -1, light_color = -1, ambient = -1, fog_color = -1, fog_density = -1;
  GLint cam_pos = -1;
  GLint sky_tint = -1, ground = -1, exposure = -1, sky_rot = -1, sky_proj = -1;
};

/// Turns a shader body into GLSL 3.30 core or GLSL ES 3.00 by prefixing the version line.
std::string shader_source_for(const char* body, bool gles, bool fragment);

/// Compiles one shader stage of `body` for the context's dialect; 0 on failure, with the
/// driver's log after `what` in `error`.
GLuint compile_shader(GLenum kind, const char* body, bool gles, const char* what,
                      std::string* error);

/// The current context's vendor, renderer and versions: what a cached program binary is for.
std::string gl_driver_identity();

/// Where linked programs are kept between starts (process-wide, set by the window once its
/// context exists; none until then). Turned off when the driver offers no binary format.
void set_program_cache(ProgramCache cache);

/// Makes `program` from two shader bodies for the context's dialect: the cached binary when the
/// driver takes it, else compiled, linked and stored. With `shared_vs` the vertex stage is kept
/// there for more programs (compiled on its first need; its owner deletes it). False on failure,
/// with the driver's log after `what` in `error` (`program` is then still its owner's to
/// delete).
bool build_cached_program(GLuint& program, const char* vs, const char* fs, bool gles,
                          GLuint* shared_vs, const char* what, std::string* error);

/// What a lit draw's program is compiled with; each draw gets the program with only what it needs.
enum LitFeature : unsigned {
  kLitTextured = 1,  ///< samples `_MainTex` (left out when it is missing or white)
  kLitSpecular = 2,  ///< per-pixel highlight (the settings' pixel lights; mirrors turn them off)
  kLitFog = 4,       ///< the settings' fog density is above 0
  kLitFeatureSets = 8,
};
/// The features a draw needs: textured or not, and the camera's lighting settings.
unsigned lit_features(bool textured, const engine::RenderSettings& settings);

class GlRenderer final : public engine::RenderBackend {
 public:
  explicit GlRenderer(bool gles) : gles_(gles) {}
  ~GlRenderer() override;

  /// Compiles the shaders. Needs a current context.
  bool init(std::string* error);
  void set_screen_size(glm::ivec2 size) { screen_ = size; }
  /// Frames are drawn straight into the window; while this is set they are drawn off screen
  /// instead (and copied to the window), so the last one can still be read after the swap.
  void set_keep_frames(bool keep) { keep_frames_ = keep; }
  bool keeps_frames() const { return keep_frames_; }
  /// The 3D view is drawn at this fraction of the screen's size (clamped to 0.25 … 1) and
  /// scaled up; the interface is always drawn at full size.
  void set_render_scale(float scale);
  float render_scale() const { return render_scale_; }
  /// Copies a kept frame to the window, before the swap; nothing for a frame drawn there.
  void copy_frame_to_window();
  /// Binds the last frame for reading (glReadPixels); false when it was not kept.
  bool bind_frame_for_reading();
  /// One reference frame: a full-size off-screen frame cleared, copied to the window (the
  /// caller swaps). The frame-rate measurements compare the screens with it.
  void clear_kept_frame_and_copy();
  void set_overlay(FrameOverlay* overlay) { overlay_ = overlay; }

  glm::ivec2 screen_size() const override { return screen_; }
  void begin_frame() override;
  void draw_camera(const engine::Camera& camera, const std::vector<engine::DrawItem>& items,
                   const std::vector<engine::Light*>& lights,
                   const engine::RenderSettings& settings) override;
  void end_frame() override;
  void release_texture(const engine::Texture& texture) override;

  /// Binds a texture for sampling: a render texture's colour, a procedural pattern, else white.
  GLuint texture_for(const engine::Texture* texture);

  struct FrameStats {
    int camera_draws = 0;
    int texture_draws = 0;
    int mesh_draws = 0;
    int transparent_draws = 0;
    int frame_clears = 0;  ///< 0 when the first screen camera covered the whole view
    int feature_draws[kLitFeatureSets] = {};  ///< lit draws by feature set (LitFeature bits)
    bool kept = false;                        ///< drawn off screen, readable after the swap
    glm::ivec2 scene_size{0};                 ///< the size the 3D view was drawn at
  };
  const FrameStats& last_frame() const { return last_; }
  std::size_t uploaded_meshes() const { return meshes_.size(); }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
  };
  struct GpuTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };

  const GpuMesh& mesh_for(const engine::Mesh& mesh);
  GpuTarget& target_for(const engine::RenderTexture& rt);
  enum class LitShader { Standard, Unlit, Mirror };
  static constexpr int kLitShaders = 3;
  /// The lit program of `shader` with `features`, compiled on first use (the full set of every
  /// shader is compiled by init, and stands in should a smaller one fail to build).
  const GlProgram& lit_program(LitShader shader, unsigned features);
  bool build_lit(GlProgram& p, LitShader shader, unsigned features, std::string* error);

  /// One mesh to draw this camera, with what sorting needs.
  struct Queued {
    const engine::DrawItem* item;
    const engine::Material* material;
    const GlProgram* program;
    GLuint main_tex;
    unsigned features;
    bool mirror;
    float depth;  ///< distance ahead of the camera
    std::uint32_t order;
  };

  /// Binds where cameras draw on screen this frame (the scaled view, the kept frame or the
  /// window).
  void bind_screen();
  /// Clears the whole view (colour and depth) once per frame.
  void clear_frame();
  void draw_queued(const Queued& q, const GlProgram*& bound, const glm::mat4& view,
                   const glm::mat4& proj, const glm::vec3& light_dir, const glm::vec3& light_color,
                   const glm::vec3& cam_pos, const engine::RenderSettings& settings);
  void make_target(GpuTarget& t, int width, int height, bool deep_depth);
  void free_target(GpuTarget& t);
  void draw_sky(const engine::Camera& camera, const engine::Material& sky, const glm::mat4& view,
                const glm::mat4& proj, const glm::vec3& light_dir, const glm::vec3& light_color);
  /// With `shared_vs`, the vertex stage is compiled once into it for more programs.
  bool build_program(GlProgram& p, const char* vs, const char* fs, std::string* error,
                     GLuint* shared_vs = nullptr);
  /// The pattern's texture, made on its first use; white for "white" and unknown names.
  GLuint pattern_texture(std::string_view name);

  bool gles_;
  glm::ivec2 screen_{1280, 720};
  FrameOverlay* overlay_ = nullptr;
  GlProgram lit_[kLitShaders][kLitFeatureSets];
  GlProgram sky_;
  GLuint lit_vs_ = 0;  ///< the vertex stage of every lit program, once one had to be compiled
  GLuint sky_vao_ = 0;
  GLuint white_ = 0;
  std::vector<std::pair<std::string, GLuint>> patterns_;  // made on first use
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<std::uint64_t, GpuTarget> targets_;
  const engine::Texture* current_target_ = nullptr;
  GpuTarget screen_target_;  ///< the kept frame
  GpuTarget scene_target_;   ///< the 3D view at render scale
  bool keep_frames_ = false;
  bool frame_cleared_ = false;
  float render_scale_ = 1.f;
  GLuint frame_fbo_ = 0;  ///< this frame's final framebuffer: 0 (the window) or the kept frame
  GLuint scene_fbo_ = 0;  ///< where the screen cameras draw
  glm::ivec2 scene_size_{1280, 720};
  std::vector<Queued> opaque_, transparent_;  // reused every camera: no allocation per frame
  FrameStats stats_, last_;
};

}  // namespace desktop
