// Interface drawing. Every widget becomes one or more quads; the fragment shader turns each quad
// into its shape with a signed distance (anti-aliased edges at any window size), so no sprite
// images are needed. Text quads sample the font atlas, picture quads their own texture.
#include "app/desktop/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "engine/ui.h"

namespace desktop {
namespace {

// Turns the interface into quads recorded on the CPU and sends them to GL in one buffer.
// draw_overlay clears the vertex and batch lists, rebuilds the layout, lets paint_widgets and then
// the top layer record their quads, and finally uploads and draws them. Rectangles, shadows,
// pictures and text all end in push_quad, which has start_batch open a new draw when the program
// or texture changes. texture_ is shared state: it stays at the font atlas except while picture
// records its quad. init has to succeed with a current context before drawing, as it makes the
// programs, the vertex buffer and the atlas texture.
const char* kUiVs = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;  // shape, width, height, radius
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_shape = a_shape;
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One body, compiled three times: a software rasteriser runs every branch of a shader for every
// pixel, so each kind of quad gets a program with only its own shapes in it.
const char* kUiFs = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
uniform sampler2D u_atlas;
out vec4 frag;
float box(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float seg(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}
// Five-pointed star: fold the angle into one half-point and measure to its edge.
float star(vec2 p, float r) {
  const float PI = 3.14159265;
  float a = atan(p.x, p.y);
  float sector = 2.0 * PI / 5.0;
  a = mod(a + sector * 10.0, sector);
  if (a > sector * 0.5) a = sector - a;
  vec2 q = length(p) * vec2(sin(a), cos(a));
  vec2 tip = vec2(0.0, r);
  vec2 inner = r * 0.45 * vec2(sin(PI / 5.0), cos(PI / 5.0));
  vec2 e = inner - tip;
  vec2 n = normalize(vec2(e.y, -e.x));
  if (dot(n, tip) < 0.0) n = -n;
  return dot(q - tip, n);
}
void main() {
  int shape = int(v_shape.x + 0.5);
  vec2 size = v_shape.yz;
  float radius = v_shape.w;
  vec4 c = v_color;
#if defined(UI_TEXTURED)
  // Glyphs in the atlas's red channel, their outlines in green; pictures in colour.
  vec4 t = texture(u_atlas, v_uv);
  if (shape == 11) {
    frag = c * t;
  } else {
    frag = vec4(c.rgb, c.a * (shape == 12 ? t.g : t.r));
  }
#elif defined(UI_PANEL)
  // Rounded rectangles, and the soft shadows under big ones (the same box, shrunk and blurred).
  vec2 p = (v_uv - 0.5) * size;
  bool soft = shape == 7;
  float d = box(p, size * 0.5 - (soft ? radius : 0.0), radius);
  if (soft) {
    frag = vec4(c.rgb, c.a * (1.0 - smoothstep(-radius, radius, d)));
  } else {
    c.rgb *= mix(0.86, 1.12, v_uv.y);
    if (min(size.x, size.y) >= 36.0) c.rgb = mix(c.rgb, c.rgb * 0.62, smoothstep(-3.0, -1.5, d));
    frag = vec4(c.rgb, c.a * clamp(0.5 - d, 0.0, 1.0));
  }
#else
  vec2 p = (v_uv - 0.5) * size;
  float s = min(size.x, size.y);
  float r = s * 0.5;
  float d;
  if (shape == 2) {
    d = length(p) - r;
    c.rgb *= mix(0.85, 1.12, v_uv.y);
  } else if (shape == 3) {
    d = star(p, r);
    c.rgb *= mix(0.85, 1.15, v_uv.y);
  } else if (shape == 4) {
    d = length(p) - r;
    float ring = abs(length(p) - r * 0.72) - r * 0.06;
    c.rgb *= 1.0 - 0.28 * clamp(0.5 - ring, 0.0, 1.0);
    c.rgb += 0.3 * max(0.0, 1.0 - length(p - vec2(-0.3, 0.3) * r) / (0.45 * r));
  } else if (shape == 5 || shape == 6) {
    vec2 q = shape == 6 ? vec2(-p.x, p.y) : p;
    d = min(seg(q, vec2(-0.15, 0.33) * s, vec2(0.2, 0.0) * s),
            seg(q, vec2(0.2, 0.0) * s, vec2(-0.15, -0.33) * s)) - 0.09 * s;
  } else if (shape == 8) {
    d = min(box(p - vec2(0.16 * s, 0.0), vec2(0.08, 0.28) * s, 0.03 * s),
            box(p + vec2(0.16 * s, 0.0), vec2(0.08, 0.28) * s, 0.03 * s));
  } else if (shape == 9) {
    d = min(seg(p, vec2(-0.28) * s, vec2(0.28) * s), seg(p, vec2(-0.28, 0.28) * s, vec2(0.28, -0.28) * s)) - 0.07 * s;
  } else {
    d = min(seg(p, vec2(-0.3, 0.0) * s, vec2(-0.08, -0.22) * s),
            seg(p, vec2(-0.08, -0.22) * s, vec2(0.32, 0.25) * s)) - 0.08 * s;
  }
  frag = vec4(c.rgb, c.a * clamp(0.5 - d, 0.0, 1.0));
#endif
}
)";

// The program each shape is drawn with.
constexpr const char* kUiVariantDefines[] = {"#define UI_TEXTURED\n", "#define UI_PANEL\n",
                                             "#define UI_ICON\n"};

// Position 2, texture coordinate 2, colour 4 and shape 4. The attribute sizes in init, the array
// in push_quad and the shader inputs have to change together with it.
constexpr int kFloatsPerVertex = 12;

// Moves a colour three quarters of the way to its own brightness. The weights add up to 1, so
// greys and white stay as they are; pure red (1, 0, 0) has brightness 0.3 and becomes (0.475,
// 0.225, 0.225).
glm::vec3 grey_of(glm::vec3 c) {
  const float g = glm::dot(c, glm::vec3(0.3f, 0.59f, 0.11f));
  return glm::mix(c, glm::vec3(g), 0.75f);
}

}  // namespace

// Exact, case-sensitive lookup. "round" is not in the table on purpose of its result: it comes
// back as RoundRect, and paint_widgets looks at the name again to decide whether the corners are
// rounded.
UiShape shape_for_sprite(std::string_view sprite) {
  struct Entry {
    std::string_view name;
    UiShape shape;
  };
  static constexpr Entry kTable[] = {
      {"circle", UiShape::Circle},
      {"star", UiShape::Star},
      {"coin", UiShape::Coin},
      {"arrow", UiShape::ArrowRight},
      {"arrow_right", UiShape::ArrowRight},
      {"arrow_left", UiShape::ArrowLeft},
      {"pause", UiShape::Pause},
      {"close", UiShape::Cross},
      {"cross", UiShape::Cross},
      {"check", UiShape::Check},
  };
  for (const Entry& e : kTable)
    if (e.name == sprite) return e.shape;
  return UiShape::RoundRect;
}

// The result indexes kUiVariantDefines, programs_ and u_screen_, so the numbers follow the order
// of the defines. A new shape without a case here lands in the sprite program, whose last branch
// draws the check mark.
int UiPainter::variant_of(UiShape shape) {
  switch (shape) {
    case UiShape::Glyph:
    case UiShape::GlyphOutline:
    case UiShape::Picture:
      return 0;
    case UiShape::RoundRect:
    case UiShape::Shadow:
      return 1;
    default:
      return 2;
  }
}

UiPainter::~UiPainter() {
  // The entry point is null when the GL functions were not loaded, and calling through it would
  // crash.
  if (!gl.DeleteProgram) return;
  for (GLuint p : programs_)
    if (p) gl.DeleteProgram(p);
  if (vbo_) gl.DeleteBuffers(1, &vbo_);
  if (vao_) gl.DeleteVertexArrays(1, &vao_);
  if (atlas_) gl.DeleteTextures(1, &atlas_);
  for (const PictureTexture& p : pictures_) gl.DeleteTextures(1, &p.texture);
}

bool UiPainter::init(std::string* error, std::string* font_error) {
  static_assert(std::size(kUiVariantDefines) == kVariantCount);
  const char* what = "interface shader: ";
  GLuint vs = 0;  // one vertex stage for the three, should any need compiling
  for (int i = 0; i < kVariantCount; ++i) {
    const std::string fs_body = std::string(kUiVariantDefines[i]) + kUiFs;
    const bool built =
        build_cached_program(programs_[i], kUiVs, fs_body.c_str(), gles_, &vs, what, error);
    if (!built) {
      // The vertex stage may exist from this or an earlier turn. Programs already built stay in
      // programs_ and are freed by the destructor.
      if (vs) gl.DeleteShader(vs);
      return false;
    }
    u_screen_[i] = gl.GetUniformLocation(programs_[i], "u_screen");
    gl.UseProgram(programs_[i]);
    // Texture unit 0 is the unit draw_overlay binds to. The value is kept in the program, so
    // setting it once is enough; where a variant does not sample the atlas the location is -1,
    // which GL ignores.
    gl.Uniform1i(gl.GetUniformLocation(programs_[i], "u_atlas"), 0);
  }
  if (vs) gl.DeleteShader(vs);

  gl.GenVertexArrays(1, &vao_);
  gl.BindVertexArray(vao_);
  gl.GenBuffers(1, &vbo_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  // In the order of the shader's locations 0 to 3. The running offset becomes 0, 2, 4 and 8 floats
  // and ends at 12, one whole vertex.
  const int sizes[] = {2, 2, 4, 4};
  std::size_t offset = 0;
  for (int i = 0; i < 4; ++i) {
    gl.EnableVertexAttribArray(i);
    // Records the buffer bound to GL_ARRAY_BUFFER at this moment in the vertex array, so vbo_ has
    // to be bound before the loop.
    gl.VertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offset * sizeof(float)));
    offset += sizes[i];
  }
  gl.BindVertexArray(0);
  // Room for 4096 quads of six vertices. It is a starting size, not a limit: the vector grows when
  // a frame needs more, and clearing it keeps the storage.
  verts_.reserve(6 * kFloatsPerVertex * 4096);
  batches_.reserve(256);
  pictures_.reserve(32);

  // On failure atlas_ stays 0 and init still succeeds; text() then returns early because the font
  // is not loaded.
  if (font_.load(kRegularFontPath, kBoldFontPath, font_error)) {
    gl.GenTextures(1, &atlas_);
    gl.BindTexture(GL_TEXTURE_2D, atlas_);
    // Rows are packed tightly. With GL's default alignment of 4, a row whose byte length is not a
    // multiple of 4 would be read as if padded.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Letters in red, their outlines in green.
    const std::vector<std::uint8_t>& letters = font_.pixels();
    const std::vector<std::uint8_t>& rims = font_.outline_pixels();
    // Interleaves the two coverage maps into two bytes per texel, so a letter and its rim share
    // one texture and need no new draw call between them. Both maps must have the same length.
    std::vector<std::uint8_t> both(letters.size() * 2);
    for (std::size_t i = 0; i < letters.size(); ++i) {
      both[2 * i] = letters[i];
      both[2 * i + 1] = rims[i];
    }
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RG8, FontAtlas::kWidth, FontAtlas::kHeight, 0, GL_RG,
                  GL_UNSIGNED_BYTE, both.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  return true;
}

// `r` is a corner and a size, but `uv` is two corners: left and bottom, then right and top. The
// size in pixels is repeated on each of the six vertices because the shader measures its distances
// in pixels. start_batch has to run before the vertices are added, since it takes the current
// count as the start of a new batch.
void UiPainter::push_quad(glm::vec4 r, glm::vec4 uv, glm::vec4 c, UiShape shape, float radius) {
  start_batch(texture_, variant_of(shape));
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.z, y1 = r.y + r.w;
  const float corners[6][4] = {{x0, y0, uv.x, uv.y}, {x1, y0, uv.z, uv.y}, {x1, y1, uv.z, uv.w},
                               {x0, y0, uv.x, uv.y}, {x1, y1, uv.z, uv.w}, {x0, y1, uv.x, uv.w}};
  for (const auto& v : corners) {
    const float vert[kFloatsPerVertex] = {
        v[0], v[1], v[2], v[3], c.r, c.g, c.b, c.a, static_cast<float>(shape), r.z, r.w, radius};
    verts_.insert(verts_.end(), vert, vert + kFloatsPerVertex);
  }
}

// A batch stores just its first vertex; its end is the start of the next one or the end of the
// buffer. Two panels followed by a glyph give batches starting at 0 and 12, and a second glyph
// extends the latter.
void UiPainter::start_batch(GLuint texture, int variant) {
  const std::size_t here = verts_.size() / kFloatsPerVertex;
  if (!batches_.empty()) {
    Batch& last = batches_.back();
    if (last.texture == texture && last.variant == variant) return;
    if (last.first_vertex == here) {  // nothing drawn with it yet
      last.texture = texture;
      last.variant = variant;
      return;
    }
  }
  batches_.push_back({here, texture, variant});
}

// Looks the picture up by address. A live entry is reused, an expired one at the same address
// keeps its GL texture but gets the new pixels, and an unknown address gets a new entry.
GLuint UiPainter::texture_of(const std::shared_ptr<const engine::PixelImage>& image) {
  const engine::PixelImage* key = image.get();
  PictureTexture* slot = nullptr;
  for (PictureTexture& p : pictures_)
    if (p.key == key) {
      slot = &p;
      break;
    }
  // A live entry at this address is this very picture (pictures never change).
  if (slot && !slot->owner.expired()) return slot->texture;
  if (!slot) {
    pictures_.push_back({key, {}, 0});
    // Taken after push_back, which may move the entries and would leave an earlier pointer
    // dangling.
    slot = &pictures_.back();
    gl.GenTextures(1, &slot->texture);
  }
  // Ties the entry to the new picture without keeping it alive, so that drop_expired_pictures can
  // notice when its last owner lets go.
  slot->owner = image;
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, slot->texture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows go up first row first, so texture row 0 is the picture's top.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
                GL_UNSIGNED_BYTE, image->rgba.data());
  // No mipmaps are uploaded, and GL's default minifying filter would need them for the texture to
  // be usable.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  ++picture_uploads_;
  return slot->texture;
}

void UiPainter::drop_expired_pictures() {
  for (std::size_t i = 0; i < pictures_.size();) {
    if (pictures_[i].owner.expired()) {
      gl.DeleteTextures(1, &pictures_[i].texture);
      // Fills the gap with the last entry instead of shifting the rest. `i` stays put so that the
      // moved entry is checked too.
      pictures_[i] = std::move(pictures_.back());
      pictures_.pop_back();
    } else {
      ++i;
    }
  }
}

void UiPainter::picture(glm::vec4 r, const std::shared_ptr<const engine::PixelImage>& image,
                        glm::vec4 colour) {
  // The upload reads width * height * 4 bytes, so a shorter buffer would be read past its end: 64
  // by 64 needs 16384 bytes. The cast comes first so that the product is worked out in size_t
  // rather than int.
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->rgba.size() < static_cast<std::size_t>(image->width) * image->height * 4)
    return;
  if (colour.a <= 0.f || r.z <= 0.f || r.w <= 0.f) return;
  // push_quad reads texture_ when it opens a batch. It has to go back to the atlas afterwards, or
  // following glyphs would sample the picture.
  texture_ = texture_of(image);
  // The quad's bottom edge shows the picture's last row.
  push_quad(r, {0, 1, 1, 0}, colour, UiShape::Picture, 0.f);
  texture_ = atlas_;
}

void UiPainter::rect(glm::vec4 r, glm::vec4 colour, float radius, UiShape shape) {
  if (colour.a <= 0.f || r.z <= 0.f || r.w <= 0.f) return;
  // Corners can't be larger than half the short side: a 100 by 20 bar asked for radius 26 gets 10,
  // which makes its ends half circles.
  radius = std::min(radius, std::min(r.z, r.w) * 0.5f);
  push_quad(r, {0, 0, 1, 1}, colour, shape, radius);
}

void UiPainter::shadow(glm::vec4 r, float radius, float blur, float alpha) {
  if (alpha <= 0.f) return;
  (void)radius;
  // The quad reaches further down than up, so the shadow seems to fall below the panel. With a
  // blur of 14 it extends 14 at each side, 22.4 below and 5.6 above. The blur goes into the quad's
  // radius slot, where the shader uses it as the width of the soft edge. Call this before drawing
  // the panel, which has to cover it.
  const glm::vec4 grown(r.x - blur, r.y - blur * 1.6f, r.z + 2 * blur, r.w + 2 * blur);
  push_quad(grown, {0, 0, 1, 1}, {0.f, 0.f, 0.05f, alpha}, UiShape::Shadow, blur);
}

void UiPainter::line_outline(std::string_view s, float x, float baseline, float size,
                             glm::vec4 colour, bool bold) {
  // The glyph's quad grown by the outline's reach, on screen and in the atlas alike.
  const float e = FontAtlas::kOutlineTexels * size / FontAtlas::kBakePixels;
  // `e` is the reach in window pixels, `du` and `dv` the same number of texels as fractions of the
  // atlas. Both have to grow together, or the rim would be scaled and no longer line up with its
  // letter.
  const float du = float(FontAtlas::kOutlineTexels) / FontAtlas::kWidth;
  const float dv = float(FontAtlas::kOutlineTexels) / FontAtlas::kHeight;
  font_.layout(s, size, bold, [&](const GlyphQuad& q) {
    const glm::vec4 r(x + q.x0 - e, baseline + q.y0 - e, q.x1 - q.x0 + 2 * e, q.y1 - q.y0 + 2 * e);
    // v0 is the glyph's bottom row, lower in the atlas (larger v).
    const glm::vec4 uv(q.u0 - du, q.v0 + dv, q.u1 + du, q.v1 - dv);
    push_quad(r, uv, colour, UiShape::GlyphOutline, 0.f);
  });
}

void UiPainter::line(std::string_view s, float x, float baseline, float size, glm::vec4 colour,
                     bool bold) {
  font_.layout(s, size, bold, [&](const GlyphQuad& q) {
    push_quad({x + q.x0, baseline + q.y0, q.x1 - q.x0, q.y1 - q.y0}, {q.u0, q.v0, q.u1, q.v1},
              colour, UiShape::Glyph, 0.f);
  });
}

// Works in four steps: shrink the size until the widest word fits, count the wrapped lines, place
// the block around the box's middle, then emit the rims and the letters.
void UiPainter::text(glm::vec4 r, std::string_view s, float size, glm::vec4 colour,
                     engine::TextAlign align, bool bold, bool outlined) {
  if (!font_.loaded() || s.empty() || colour.a <= 0.f || size <= 0.f) return;
  // A box without a width puts no limit on the line, so the text neither shrinks nor wraps.
  const float max_w = r.z > 0.f ? r.z : 1e9f;
  // A word wider than its box (a long label on a small button) shrinks the text to fit.
  float widest = 0.f;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t j = s.find_first_of(" \n", i);
    if (j == std::string_view::npos) j = s.size();
    widest = std::max(widest, font_.measure(s.substr(i, j - i), size, bold));
    i = j + 1;
  }
  // Leaves a margin of 6 percent. In a box 100 wide, a word measuring 188 halves the size (94 /
  // 188). It also guarantees the wrapping below a first word that fits, so this has to come before
  // line_h and the line breaks are worked out.
  if (widest > max_w * 0.94f) size *= max_w * 0.94f / widest;
  const float line_h = size * 1.18f;
  // Two passes over the same breaks: count lines, then emit them centred as a block.
  auto for_each_line = [&](auto&& fn) {
    std::size_t start = 0;
    // `<=` lets a trailing newline count as one more, empty line: "a\n" gives two lines.
    while (start <= s.size()) {
      std::size_t nl = s.find('\n', start);
      std::string_view para =
          s.substr(start, nl == std::string_view::npos ? s.size() - start : nl - start);
      // Greedy word wrap inside the paragraph.
      std::size_t ls = 0;
      while (true) {
        std::size_t end = para.size();
        // Ends the line at the last space before which the text still fits. If "one two three"
        // fits only up to "two", `best` is 7, the line is "one two", and the next starts at 8,
        // past the space. Without a usable space the rest goes out as one line.
        if (font_.measure(para.substr(ls), size, bold) > max_w) {
          std::size_t best = std::string_view::npos;
          for (std::size_t i = ls; i < para.size(); ++i) {
            if (para[i] != ' ') continue;
            if (font_.measure(para.substr(ls, i - ls), size, bold) > max_w) break;
            best = i;
          }
          if (best != std::string_view::npos) end = best;
        }
        fn(para.substr(ls, end - ls));
        if (end >= para.size()) break;
        ls = end + 1;
      }
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
  };
  int lines = 0;
  for_each_line([&](std::string_view) { ++lines; });
  const float asc = font_.ascent(size, bold), desc = font_.descent(size, bold);
  // The height from the top of the first line to the bottom of the last. For two lines with line_h
  // 23.6, ascent 15 and descent 5 it is 43.6; around a middle at y = 100 the baselines are 106.8
  // and 83.2, and the text spans 121.8 to 78.2.
  const float block = (lines - 1) * line_h + asc + desc;
  const float top_baseline = r.y + r.w * 0.5f + block * 0.5f - asc;
  // Every outline before any letter, so that no rim covers a neighbouring letter.
  auto emit = [&](bool rim, glm::vec4 c) {
    float baseline = top_baseline;
    for_each_line([&](std::string_view ln) {
      const float w = font_.measure(ln, size, bold);
      float x = r.x;
      // With a box of width 0 this centres the line on r.x, and Right makes it end there.
      if (align == engine::TextAlign::Center) x = r.x + (r.z - w) * 0.5f;
      if (align == engine::TextAlign::Right) x = r.x + r.z - w;
      if (rim)
        line_outline(ln, x, baseline, size, c, bold);
      else
        line(ln, x, baseline, size, c, bold);
      baseline -= line_h;
    });
  };
  if (outlined) {
    // Picks the rim by perceived brightness: yellow (0.89) gets a dark one, pure blue (0.11) a
    // white one. The rim's alpha follows the text's, so both fade together.
    const bool light = glm::dot(glm::vec3(colour), glm::vec3(0.3f, 0.59f, 0.11f)) > 0.5f;
    emit(true, light ? glm::vec4(0.03f, 0.04f, 0.08f, colour.a * 0.9f)
                     : glm::vec4(1.f, 1.f, 1.f, colour.a * 0.8f));
  }
  emit(false, colour);
}

// Draws the nodes in layout order, so later widgets cover earlier ones. Within one object the
// order is image, picture, slider, text, which keeps a label above its own background.
void UiPainter::paint_widgets() {
  const float k = layout_.scale();
  // Button states reach the subtree under the button (its label dims or sinks with it).
  int dim_depth = -1, sink_depth = -1;
  for (const UiNode& n : layout_.nodes()) {
    // Nodes come depth-first, so the first one at the button's depth or above it lies outside its
    // subtree. A button at depth 2 affects its label at depth 3, and the next sibling at depth 2
    // clears the mark. This has to happen before the node's own button is looked at.
    if (dim_depth >= 0 && n.depth <= dim_depth) dim_depth = -1;
    if (sink_depth >= 0 && n.depth <= sink_depth) sink_depth = -1;
    engine::GameObject& o = *n.object;
    glm::vec4 r = n.rect;
    float shade = 1.f;
    const auto* button = o.get_component<engine::Button>();
    if (button && button->enabled()) {
      if (!button->is_interactable()) {
        // An outer button's mark is kept: replacing it with a nested button's greater depth would
        // end the dimming too early.
        if (dim_depth < 0) dim_depth = n.depth;
      } else if (button->pressed()) {
        if (sink_depth < 0) sink_depth = n.depth;
        // Darkens just the button's own node, while the sinking below reaches its children as
        // well.
        shade = 0.78f;
      } else if (pointer_.x >= r.x && pointer_.x <= r.x + r.z && pointer_.y >= r.y &&
                 pointer_.y <= r.y + r.w) {
        shade = 1.1f;
      }
    }
    const bool dimmed = dim_depth >= 0;
    // Two reference pixels. `r` is a copy, so the layout's rectangle, which hit tests use, does
    // not move.
    if (sink_depth >= 0) r.y -= 2.f * k;

    auto tint = [&](glm::vec4 c) {
      glm::vec3 rgb = glm::vec3(c) * shade;
      float a = c.a * n.alpha;
      if (dimmed) {
        rgb = grey_of(rgb);
        a *= 0.55f;
      }
      // The hover shade of 1.1 can push a channel past 1, so it is capped.
      return glm::vec4(glm::min(rgb, glm::vec3(1.f)), a);
    };

    if (const auto* img = o.get_component<engine::Image>(); img && img->enabled()) {
      const glm::vec4 c = tint(img->color);
      const UiShape shape = shape_for_sprite(img->sprite);
      if (shape == UiShape::RoundRect) {
        const bool round = img->sprite == "round";
        // The limits are reference pixels scaled to the window. At k = 1 a short side of 16 gives
        // 6, 40 gives 10 and 200 gives 26.
        const float radius =
            round ? std::clamp(std::min(r.z, r.w) * 0.25f, 6.f * k, 26.f * k) : 0.f;
        // Multiplied by the panel's tinted alpha, so the shadow fades out with it.
        if (round && std::min(r.z, r.w) >= 120.f * k) shadow(r, radius, 14.f * k, 0.35f * c.a);
        rect(r, c, radius);
      } else {
        rect(r, c, 0.f, shape);
      }
    }
    if (const auto* raw = o.get_component<engine::RawImage>(); raw && raw->enabled())
      picture(r, raw->texture, tint(raw->color));
    if (const auto* slider = o.get_component<engine::Slider>(); slider && slider->enabled()) {
      const float span = slider->max_value - slider->min_value;
      // Equal limits would divide by zero and show an empty slider instead. A value of 30 between
      // 20 and 40 gives 0.5; the clamp keeps the knob on the track for values outside the limits.
      const float f =
          span != 0.f ? std::clamp((slider->value() - slider->min_value) / span, 0.f, 1.f) : 0.f;
      const float th = std::max(6.f * k, r.w * 0.32f);
      const glm::vec4 track(r.x, r.y + (r.w - th) * 0.5f, r.z, th);
      rect(track, tint({0.08f, 0.1f, 0.16f, 0.85f}), th * 0.5f);
      // At f = 0 the width is 0 and rect() draws nothing.
      rect({track.x, track.y, track.z * f, th}, tint({0.2f, 0.78f, 1.f, 1.f}), th * 0.5f);
      const float knob = std::max(r.w, 16.f * k);
      // Centred on the end of the filled part, so at either limit half of the knob sticks out past
      // the slider's rectangle.
      rect({track.x + track.z * f - knob * 0.5f, r.y + (r.w - knob) * 0.5f, knob, knob},
           tint({1.f, 1.f, 1.f, 1.f}), 0.f, UiShape::Circle);
    }
    if (const auto* t = o.get_component<engine::Text>(); t && t->enabled() && !t->text().empty())
      text(r, t->text(), t->font_size * k, tint(t->color), t->align, t->bold);
  }
}

void UiPainter::draw_overlay(glm::ivec2 screen) {
  verts_.clear();
  batches_.clear();
  texture_ = atlas_;
  // Runs while the batch list is empty, so no batch of this frame can refer to a texture deleted
  // here.
  drop_expired_pictures();
  if (engine_) {
    layout_.build(*engine_, screen);
    paint_widgets();
  }
  // Recorded last to lie above the widgets, and painted even when no engine is set.
  if (top_) top_->paint(*this, screen);
  last_quads_ = verts_.size() / (6 * kFloatsPerVertex);
  std::size_t draws = 0;
  // Reset before the early return, so a frame without quads reports no draws.
  last_draws_ = 0;
  if (verts_.empty()) return;

  // Quads have no depth of their own; their order in the buffer decides what is on top.
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_BLEND);
  // Alpha has its own factors so that the target's coverage adds up. Half-transparent over opaque
  // stays at 1 (0.5 + 1 * 0.5); with the colour factors it would drop to 0.75.
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindVertexArray(vao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = verts_.size() * sizeof(float);
  if (bytes > vbo_capacity_) {
    // At least doubles, so a slowly growing interface does not reallocate each frame: from 100000
    // bytes, a need for 120000 gives 200000.
    vbo_capacity_ = std::max(bytes, vbo_capacity_ * 2);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbo_capacity_), nullptr, GL_STREAM_DRAW);
  }
  gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts_.data());
  const std::size_t vertices = verts_.size() / kFloatsPerVertex;
  int bound = -1;
  // A uniform stays with its program, so one upload per program and frame is enough, and repeating
  // it each frame follows window resizes.
  bool screen_set[kVariantCount] = {};
  GLuint texture = 0;
  for (std::size_t i = 0; i < batches_.size(); ++i) {
    const Batch& b = batches_[i];
    const std::size_t end = i + 1 < batches_.size() ? batches_[i + 1].first_vertex : vertices;
    if (end <= b.first_vertex) continue;
    if (b.variant != bound) {
      bound = b.variant;
      gl.UseProgram(programs_[bound]);
      if (!screen_set[bound]) {
        gl.Uniform2f(u_screen_[bound], static_cast<float>(screen.x), static_cast<float>(screen.y));
        screen_set[bound] = true;
      }
    }
    if (b.texture != texture) {
      texture = b.texture;
      gl.BindTexture(GL_TEXTURE_2D, texture);
    }
    gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first_vertex),
                  static_cast<GLsizei>(end - b.first_vertex));
    ++draws;
  }
  last_draws_ = draws;
  gl.BindVertexArray(0);
  gl.Enable(GL_DEPTH_TEST);
}

}  // namespace desktop
