// Regular and bold faces rasterised once into one single-channel atlas, and text layout on it.
#pragma once

#include <stb_truetype.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

inline constexpr const char* kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/// One glyph quad in text space (x right, y up, baseline at y = 0) and its atlas coordinates.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

class FontAtlas {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 1024;
  static constexpr float kBakePixels = 56.f;
  /// How far a glyph's outline reaches beyond its letter, in atlas pixels (on screen it scales
  /// with the text: about a fourteenth of the text size).
  static constexpr int kOutlineTexels = 4;
  /// Empty atlas pixels between glyphs: two outlines side by side never meet.
  static constexpr int kPadding = 2 * kOutlineTexels + 2;

  /// Reads and rasterises both faces; false with a reason if a file is missing or unreadable.
  /// Takes over the work of a preload() of the same files.
  bool load(const std::string& regular_path, const std::string& bold_path, std::string* error);
  /// Starts the work of load() on a thread of its own, for the next load() of the same files
  /// in this process: start-up rasterises the letters while the window and its GL context are
  /// made.
  static void preload(const std::string& regular_path, const std::string& bold_path);
  bool loaded() const { return loaded_; }
  /// kWidth × kHeight coverage bytes, row 0 at the top.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  /// The same glyphs grown by kOutlineTexels (a glyph's outline coverage), laid out alike.
  const std::vector<std::uint8_t>& outline_pixels() const { return outline_; }

  /// Width of one line of text at `size` pixels.
  float measure(std::string_view line, float size, bool bold) const;
  float ascent(float size, bool bold) const;   ///< above the baseline, positive
  float descent(float size, bool bold) const;  ///< below the baseline, positive
  /// Calls emit(const GlyphQuad&) for each visible glyph of one line starting at x = 0.
  template <class Emit>
  void layout(std::string_view line, float size, bool bold, Emit&& emit) const {
    const Face& f = bold ? bold_ : regular_;
    const float k = size / kBakePixels;
    float x = 0.f;
    for (unsigned char c : line) {
      if (c < 32 || c >= 32 + kGlyphs) c = '?';
      const stbtt_packedchar& b = f.chars[c - 32];
      if (b.x1 > b.x0) {
        GlyphQuad q;
        q.x0 = x + b.xoff * k;
        q.x1 = q.x0 + (b.x1 - b.x0) * k;
        q.y1 = -b.yoff * k;
        q.y0 = q.y1 - (b.y1 - b.y0) * k;
        q.u0 = (f.atlas_x + b.x0) / float(kWidth);
        q.u1 = (f.atlas_x + b.x1) / float(kWidth);
        q.v0 = (f.atlas_y + b.y1) / float(kHeight);
        q.v1 = (f.atlas_y + b.y0) / float(kHeight);
        emit(q);
      }
      x += b.xadvance * k;
    }
  }

 private:
  static constexpr int kGlyphs = 95;  // printable ASCII; the game's texts are ASCII
  struct Face {
    stbtt_packedchar chars[kGlyphs];
    float ascent = 0, descent = 0;
    int atlas_x = 0, atlas_y = 0;  ///< where the face's packing area starts
  };
  bool load_now(const std::string& regular_path, const std::string& bold_path, std::string* error);
  bool load_face(const std::string& path, Face& face, int atlas_y, std::string* error);
  /// Fills outline_ around every glyph of `face` (only there: the faces may grow side by side).
  void grow_outlines(const Face& face);

  Face regular_{}, bold_{};
  std::vector<std::uint8_t> pixels_, outline_;
  bool loaded_ = false;
};

}  // namespace desktop
