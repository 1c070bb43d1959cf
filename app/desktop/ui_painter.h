// Draws the interface over the 3D view: rounded, shaded panels and buttons, built-in sprite
// shapes, text from the font atlas, sliders, pictures given at run time (RawImage), with
// CanvasGroup alpha and button states. All quads of a frame go out in one streamed buffer, drawn
// in order; a new draw call starts where the program (text, panel, sprite shape) or the texture
// (a picture's, else the font atlas) changes.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "app/desktop/font_atlas.h"
#include "app/desktop/gl_api.h"
#include "app/desktop/gl_renderer.h"
#include "app/desktop/ui_layout.h"

namespace desktop {

/// Shapes the quad shader knows; sprites map onto them by name.
enum class UiShape : int {
  RoundRect = 0,
  Glyph = 1,
  Circle = 2,
  Star = 3,
  Coin = 4,
  ArrowRight = 5,
  ArrowLeft = 6,
  Shadow = 7,
  Pause = 8,
  Cross = 9,
  Check = 10,
  Picture = 11,  ///< a RawImage's texture, multiplied by the colour
  /// A glyph's outline (the atlas's grown coverage), drawn under the glyph.
  GlyphOutline = 12,
};
/// The shape for an Image sprite name ("" and unknown names are rectangles).
UiShape shape_for_sprite(std::string_view sprite);

class UiPainter;

/// Extra drawing on top of the interface (the sandbox ads).
class PaintLayer {
 public:
  virtual ~PaintLayer() = default;
  virtual void paint(UiPainter& painter, glm::ivec2 screen) = 0;
};

class UiPainter final : public FrameOverlay {
 public:
  explicit UiPainter(bool gles) : gles_(gles) { layout_.set_use_safe_area(true); }
  ~UiPainter() override;
  /// Needs a current context. A missing font leaves text undrawn and is reported in
  /// `font_error` without failing.
  bool init(std::string* error, std::string* font_error);
  void set_top_layer(PaintLayer* layer) { top_ = layer; }
  /// The engine whose canvases are drawn (nullptr between engines).
  void set_engine(engine::Engine* engine) { engine_ = engine; }
  /// Where the pointer is (window pixels, y up), for hover highlights; negative = none.
  void set_pointer(glm::vec2 p) { pointer_ = p; }

  void draw_overlay(glm::ivec2 screen) override;

  // Primitives, in window pixels (y up), usable by paint layers.
  void rect(glm::vec4 r, glm::vec4 colour, float radius, UiShape shape = UiShape::RoundRect);
  void shadow(glm::vec4 r, float radius, float blur, float alpha);
  /// Text inside `r`, aligned horizontally, centred vertically; wraps at word breaks. Outlined
  /// text reads on any background: a dark rim around light letters, a light one around dark.
  void text(glm::vec4 r, std::string_view s, float size, glm::vec4 colour, engine::TextAlign align,
            bool bold, bool outlined = true);

  const UiLayout& layout() const { return layout_; }
  UiLayout& layout() { return layout_; }
  const FontAtlas& font() const { return font_; }
  std::size_t last_quad_count() const { return last_quads_; }
  /// Draw calls of the last frame's interface.
  std::size_t last_draw_count() const { return last_draws_; }
  /// The program a shape is drawn with: 0 textured quads (glyphs, outlines, pictures), 1 panels
  /// (rounded rectangles, shadows), 2 sprite shapes.
  static int variant_of(UiShape shape);
  /// GL textures held for RawImage pictures, and how many uploads were made so far.
  std::size_t picture_textures() const { return pictures_.size(); }
  std::size_t picture_uploads() const { return picture_uploads_; }

 private:
  void paint_widgets();
  void push_quad(glm::vec4 r, glm::vec4 uv, glm::vec4 colour, UiShape shape, float radius);
  /// Draws `image` over `r`; nothing for an empty or malformed picture.
  void picture(glm::vec4 r, const std::shared_ptr<const engine::PixelImage>& image,
               glm::vec4 colour);
  /// The texture of a picture, uploaded on first sight.
  GLuint texture_of(const std::shared_ptr<const engine::PixelImage>& image);
  /// Quads from here on sample `texture` with program `variant` (a new draw call when either
  /// differs from the last batch's).
  void start_batch(GLuint texture, int variant);
  /// Frees the textures of pictures nobody holds any more.
  void drop_expired_pictures();
  void line(std::string_view s, float x, float baseline, float size, glm::vec4 colour, bool bold);
  void line_outline(std::string_view s, float x, float baseline, float size, glm::vec4 colour,
                    bool bold);

  engine::Engine* engine_ = nullptr;
  bool gles_;
  UiLayout layout_;
  FontAtlas font_;
  PaintLayer* top_ = nullptr;
  glm::vec2 pointer_{-1.f};
  static constexpr int kVariantCount = 3;
  GLuint programs_[kVariantCount] = {};
  GLint u_screen_[kVariantCount] = {-1, -1, -1};
  GLuint vao_ = 0, vbo_ = 0, atlas_ = 0;
  GLuint texture_ = 0;  ///< what the next quads sample
  std::vector<float> verts_;
  struct Batch {
    std::size_t first_vertex;
    GLuint texture;
    int variant;
  };
  std::vector<Batch> batches_;
  /// One texture per picture, keyed by its address; the weak pointer tells when it has gone
  /// (and so whether a new picture now lives at the same address).
  struct PictureTexture {
    const engine::PixelImage* key;
    std::weak_ptr<const engine::PixelImage> owner;
    GLuint texture;
  };
  std::vector<PictureTexture> pictures_;
  std::size_t picture_uploads_ = 0;
  std::size_t vbo_capacity_ = 0;
  std::size_t last_quads_ = 0;
  std::size_t last_draws_ = 0;
};

}  // namespace desktop
