#include "app/desktop/font_atlas.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace desktop {

bool FontAtlas::load_face(const std::string& path, Face& face, int atlas_y, std::string* error) {
  // In one read: a byte at a time through a stream iterator took longer than rasterising.
  std::vector<unsigned char> data;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (in) {
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size > 0) {
      data.resize(static_cast<std::size_t>(size));
      if (!in.read(reinterpret_cast<char*>(data.data()), size)) data.clear();
    }
  }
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
  // The largest coverage within the outline's radius (the disc dx² + dy² <= r² + r), over each
  // glyph's box and the margin around it. The padding keeps every other glyph further away
  // than the radius, so the disc may read the atlas as it is. A disc is a stack of rows: take
  // the row maxima of each half-width once, then the largest of the rows the disc covers.
  constexpr int r = kOutlineTexels;
  int half_width[2 * r + 1];
  for (int dy = -r; dy <= r; ++dy) {
    int w = 0;
    while ((w + 1) * (w + 1) + dy * dy <= r * r + r) ++w;
    half_width[dy + r] = w;
  }
  std::vector<std::uint8_t> row_max;
  for (const stbtt_packedchar& b : face.chars) {
    if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
    const int x0 = face.atlas_x + b.x0, x1 = face.atlas_x + b.x1;
    const int y0 = face.atlas_y + b.y0, y1 = face.atlas_y + b.y1;
    const int ox0 = std::max(0, x0 - r), ox1 = std::min(kWidth, x1 + r);
    const int oy0 = std::max(0, y0 - r), oy1 = std::min(kHeight, y1 + r);
    const int w = ox1 - ox0;
    // rows[(w_index * glyph rows + row) * w + x]: the maxima of the glyph's own rows only.
    row_max.assign(static_cast<std::size_t>(r + 1) * (y1 - y0) * w, 0);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* src = &pixels_[static_cast<std::size_t>(y) * kWidth];
      auto at = [&](int x) { return x >= x0 && x < x1 ? src[x] : std::uint8_t{0}; };
      std::uint8_t* narrower = nullptr;
      for (int hw = 0; hw <= r; ++hw) {
        std::uint8_t* dst = &row_max[(static_cast<std::size_t>(hw) * (y1 - y0) + (y - y0)) * w];
        for (int x = ox0; x < ox1; ++x)
          dst[x - ox0] = hw == 0 ? at(x) : std::max({narrower[x - ox0], at(x - hw), at(x + hw)});
        narrower = dst;
      }
    }
    for (int y = oy0; y < oy1; ++y) {
      std::uint8_t* out = &outline_[static_cast<std::size_t>(y) * kWidth + ox0];
      std::fill(out, out + w, std::uint8_t{0});
      for (int dy = -r; dy <= r; ++dy) {
        const int sy = y + dy;
        if (sy < y0 || sy >= y1) continue;
        const std::uint8_t* row =
            &row_max[(static_cast<std::size_t>(half_width[dy + r]) * (y1 - y0) + (sy - y0)) * w];
        for (int x = 0; x < w; ++x) out[x] = std::max(out[x], row[x]);
      }
    }
  }
}

namespace {

struct Preloaded {
  std::string regular_path, bold_path;
  std::future<std::pair<FontAtlas, std::string>> result;  ///< the atlas and its error
};

// At most one, taken by the next load() of its files. The window's, made once per process and
// kept across relaunches, so nothing of it is game state to reset.
std::mutex preload_mutex;
std::optional<Preloaded> preloaded;

}  // namespace

void FontAtlas::preload(const std::string& regular_path, const std::string& bold_path) {
  std::lock_guard lock(preload_mutex);
  if (preloaded) return;
  preloaded =
      Preloaded{regular_path, bold_path, std::async(std::launch::async, [regular_path, bold_path] {
                  std::pair<FontAtlas, std::string> out;
                  out.first.load_now(regular_path, bold_path, &out.second);
                  return out;
                })};
}

bool FontAtlas::load(const std::string& regular_path, const std::string& bold_path,
                     std::string* error) {
  std::optional<Preloaded> ready;
  {
    std::lock_guard lock(preload_mutex);
    if (preloaded && preloaded->regular_path == regular_path && preloaded->bold_path == bold_path) {
      ready = std::move(preloaded);
      preloaded.reset();
    }
  }
  if (!ready) return load_now(regular_path, bold_path, error);
  auto [atlas, why] = ready->result.get();
  *this = std::move(atlas);
  if (!loaded_ && error) *error = why;
  return loaded_;
}

bool FontAtlas::load_now(const std::string& regular_path, const std::string& bold_path,
                         std::string* error) {
  pixels_.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
  outline_.assign(pixels_.size(), 0);
  // The faces have halves of the atlas of their own, so they are made side by side: the bold
  // one on a thread of its own, at start-up while the regular one is made here.
  std::string bold_error;
  bool bold_ok = false;
  std::thread bold([&] {
    bold_ok = load_face(bold_path, bold_, kHeight / 2, &bold_error);
    if (bold_ok) grow_outlines(bold_);
  });
  const bool regular_ok = load_face(regular_path, regular_, 0, error);
  if (regular_ok) grow_outlines(regular_);
  bold.join();
  if (regular_ok && !bold_ok && error) *error = bold_error;
  loaded_ = regular_ok && bold_ok;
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
