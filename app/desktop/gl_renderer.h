// The OpenGL back-end of the engine's render walk: lit meshes, procedural textures, render
// textures as framebuffers, the gradient sky and the screen-space mirror shader.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/desktop/gl_api.h"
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
  GLint cam_pos = -1, pixel_lights = -1;
  GLint sky_tint = -1, ground = -1, exposure = -1, sky_rot = -1, sky_proj = -1;
};

/// Turns a shader body into GLSL 3.30 core or GLSL ES 3.00 by prefixing the version line.
std::string shader_source_for(const char* body, bool gles, bool fragment);

/// Compiles one shader stage of `body` for the context's dialect; 0 on failure, with the
/// driver's log after `what` in `error`.
GLuint compile_shader(GLenum kind, const char* body, bool gles, const char* what,
                      std::string* error);

/// Links two compiled stages into a new program, stored in `program` even when the link fails
/// (its owner deletes it), and deletes the stages; false on failure, with the driver's log in
/// `log` when one is asked for.
bool link_program(GLuint& program, GLuint vs, GLuint fs, std::string* log);

class GlRenderer final : public engine::RenderBackend {
 public:
  explicit GlRenderer(bool gles) : gles_(gles) {}
  ~GlRenderer() override;

  /// Compiles the shaders. Needs a current context.
  bool init(std::string* error);
  void set_screen_size(glm::ivec2 size) { screen_ = size; }
  /// The frame is drawn off screen (so it can be read back at any time) and copied to the
  /// window by this call, before the swap.
  void copy_frame_to_window();
  /// Binds the finished frame for reading (glReadPixels).
  void bind_frame_for_reading();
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
  void bind_screen();
  void make_target(GpuTarget& t, int width, int height, bool deep_depth);
  void free_target(GpuTarget& t);
  void draw_sky(const engine::Camera& camera, const engine::Material& sky, const glm::mat4& view,
                const glm::mat4& proj, const glm::vec3& light_dir, const glm::vec3& light_color);
  bool build_program(GlProgram& p, const char* vs, const char* fs, std::string* error);
  /// The pattern's texture, made on its first use; white for "white" and unknown names.
  GLuint pattern_texture(std::string_view name);

  bool gles_;
  glm::ivec2 screen_{1280, 720};
  FrameOverlay* overlay_ = nullptr;
  GlProgram standard_, unlit_, mirror_, sky_;
  GLuint sky_vao_ = 0;
  GLuint white_ = 0;
  std::vector<std::pair<std::string, GLuint>> patterns_;  // made on first use
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<std::uint64_t, GpuTarget> targets_;
  const engine::Texture* current_target_ = nullptr;
  GpuTarget screen_target_;
  FrameStats stats_, last_;
};

}  // namespace desktop
