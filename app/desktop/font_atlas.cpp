#include "app/desktop/font_atlas.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

namespace desktop {

bool FontAtlas::load_face(const std::string& path, Face& face, int atlas_y, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (data.empty() ||
      !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    if (error) *error = "cannot read font " + path;
    return false;
  }
  // Each face packs into its half of the atlas, inset by the padding so that glyphs on the
  // half's top and left edges have it too (the packer pads only right of and below a glyph).
  const int rows = kHeight / 2;
  face.atlas_x = kPadding;
  face.atlas_y = atlas_y + kPadding;
  stbtt_pack_context pack;
  bool packed = stbtt_PackBegin(&pack, &pixels_[face.atlas_y * kWidth + face.atlas_x],
                                kWidth - kPadding, rows - kPadding, kWidth, kPadding, nullptr);
  if (packed) {
    stbtt_PackSetOversampling(&pack, 1, 1);
    packed = stbtt_PackFontRange(&pack, data.data(), 0, kBakePixels, 32, kGlyphs, face.chars);
    stbtt_PackEnd(&pack);
  }
  if (!packed) {
    if (error) *error = "font atlas too small for " + path;
    return false;
  }
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
  face.ascent = asc * scale;
  face.descent = -desc * scale;
  return true;
}

void FontAtlas::grow_outlines(const Face& face) {
  // The largest coverage within the outline's radius, over each glyph's box and the margin
  // around it (inside the padding, so the margins of two glyphs never overlap).
  constexpr int r = kOutlineTexels;
  std::vector<std::pair<int, int>> disc;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r + r) disc.emplace_back(dx, dy);
  for (const stbtt_packedchar& b : face.chars) {
    const int x0 = face.atlas_x + b.x0, x1 = face.atlas_x + b.x1;
    const int y0 = face.atlas_y + b.y0, y1 = face.atlas_y + b.y1;
    for (int y = std::max(0, y0 - r); y < std::min(kHeight, y1 + r); ++y)
      for (int x = std::max(0, x0 - r); x < std::min(kWidth, x1 + r); ++x) {
        std::uint8_t most = 0;
        for (auto [dx, dy] : disc) {
          const int sx = x + dx, sy = y + dy;
          if (sx < x0 || sx >= x1 || sy < y0 || sy >= y1) continue;
          most = std::max(most, pixels_[static_cast<std::size_t>(sy) * kWidth + sx]);
        }
        outline_[static_cast<std::size_t>(y) * kWidth + x] = most;
      }
  }
}

bool FontAtlas::load(const std::string& regular_path, const std::string& bold_path,
                     std::string* error) {
  pixels_.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
  outline_.assign(pixels_.size(), 0);
  loaded_ = load_face(regular_path, regular_, 0, error) &&
            load_face(bold_path, bold_, kHeight / 2, error);
  if (loaded_) {
    grow_outlines(regular_);
    grow_outlines(bold_);
  }
  return loaded_;
}

float FontAtlas::measure(std::string_view line, float size, bool bold) const {
  const Face& f = bold ? bold_ : regular_;
  float w = 0.f;
  for (unsigned char c : line) {
    if (c < 32 || c >= 32 + kGlyphs) c = '?';
    w += f.chars[c - 32].xadvance;
  }
  return w * size / kBakePixels;
}

float FontAtlas::ascent(float size, bool bold) const {
  return (bold ? bold_ : regular_).ascent * size / kBakePixels;
}
float FontAtlas::descent(float size, bool bold) const {
  return (bold ? bold_ : regular_).descent * size / kBakePixels;
}

}  // namespace desktop
