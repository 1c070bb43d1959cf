#include "app/desktop/font_atlas.h"

#include <fstream>
#include <iterator>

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
  const int rows = kHeight / 2;
  const int r = stbtt_BakeFontBitmap(data.data(), 0, kBakePixels, &pixels_[atlas_y * kWidth],
                                     kWidth, rows, 32, kGlyphs, face.chars);
  if (r <= 0) {
    if (error) *error = "font atlas too small for " + path;
    return false;
  }
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
  face.ascent = asc * scale;
  face.descent = -desc * scale;
  face.atlas_y = atlas_y;
  return true;
}

bool FontAtlas::load(const std::string& regular_path, const std::string& bold_path,
                     std::string* error) {
  pixels_.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
  loaded_ = load_face(regular_path, regular_, 0, error) &&
            load_face(bold_path, bold_, kHeight / 2, error);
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
