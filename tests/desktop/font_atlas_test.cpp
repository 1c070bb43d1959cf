/*
 * Exercises the font atlas with the real font files: glyph pixels, text measuring, quad layout,
 * the outline and loading. The FontAtlasTest cases each start from a freshly loaded atlas with the
 * regular and bold faces, while the FontAtlasLoad cases do their own loading so that they can also
 * try a missing file.
 */
#include "app/desktop/font_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class FontAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here keeps the test body from running on an unloaded atlas.
    ASSERT_TRUE(font_.load(desktop::kRegularFontPath, desktop::kBoldFontPath, &error)) << error;
  }
  desktop::FontAtlas font_;
};

TEST_F(FontAtlasTest, BothFacesAreRasterised) {
  const auto& px = font_.pixels();
  const std::size_t half = px.size() / 2;
  EXPECT_GT(std::count_if(px.begin(), px.begin() + half, [](auto v) { return v > 128; }), 5000);
  EXPECT_GT(std::count_if(px.begin() + half, px.end(), [](auto v) { return v > 128; }), 5000);
}

TEST_F(FontAtlasTest, MeasuresProportionallyAndBoldIsWider) {
  // A fixed-pitch font would give both strings the same width, so the factor of 2 rules that out.
  EXPECT_GT(font_.measure("WWWW", 28, false), font_.measure("iiii", 28, false) * 2);
  EXPECT_NEAR(font_.measure("Coins 450", 56, false), 2 * font_.measure("Coins 450", 28, false),
              1e-3f);
  EXPECT_GT(font_.measure("LEVEL COMPLETE", 28, true), font_.measure("LEVEL COMPLETE", 28, false));
  EXPECT_EQ(font_.measure("", 28, false), 0.f);
  EXPECT_GT(font_.ascent(28, false), 0.f);
  EXPECT_GT(font_.descent(28, false), 0.f);
  EXPECT_LT(font_.ascent(28, false) + font_.descent(28, false), 28 * 1.3f);
}

TEST_F(FontAtlasTest, LayoutEmitsOneQuadPerVisibleGlyphLeftToRight) {
  int quads = 0;
  float last_x = -1.f;
  bool ordered = true, on_baseline = true;
  font_.layout("Go go!", 40, false, [&](const desktop::GlyphQuad& q) {
    ++quads;
    ordered = ordered && q.x0 > last_x;
    last_x = q.x0;
    // Glyphs sit around the baseline and sample inside the atlas.
    on_baseline = on_baseline && q.y1 > 0.f && q.y0 > -20.f && q.u0 >= 0.f && q.u1 <= 1.f &&
                  q.v0 >= 0.f && q.v1 <= 1.f;
  });
  EXPECT_EQ(quads, 5);  // the space has no quad
  EXPECT_TRUE(ordered);
  EXPECT_TRUE(on_baseline);
}

TEST_F(FontAtlasTest, OutlineIsTheLargestCoverageWithinItsRadius) {
  // The outline of every atlas pixel, straight from its definition: the disc of radius r
  // (dx² + dy² <= r² + r) around it, clipped to the atlas.
  constexpr int r = desktop::FontAtlas::kOutlineTexels;
  constexpr int w = desktop::FontAtlas::kWidth, h = desktop::FontAtlas::kHeight;
  const auto& px = font_.pixels();
  const auto& outline = font_.outline_pixels();
  ASSERT_EQ(outline.size(), px.size());
  int wrong = 0, rim_only = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t most = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const int sx = x + dx, sy = y + dy;
          // For whole-number offsets this limit means a distance of at most r + 0.5, since (r +
          // 0.5)² = r² + r + 0.25. With r = 2 the limit is 6: offset (1, 2) at 5 is inside, (2, 2)
          // at 8 is not.
          if (dx * dx + dy * dy > r * r + r || sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          most = std::max(most, px[static_cast<std::size_t>(sy) * w + sx]);
        }
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      // Mismatches are counted, so a bad outline gives one failure instead of one per pixel.
      wrong += outline[i] != most;
      // Counts strong outline where the glyph pixel is empty; an outline that merely copied the
      // glyphs would score 0.
      rim_only += outline[i] > 128 && px[i] == 0;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(rim_only, 5000) << "the outline reaches beyond the letters";
}

TEST(FontAtlasLoad, APreloadGivesTheSameAtlasAndErrorsAsALoad) {
  struct Case {
    const char* regular;
    bool ok;
  };
  // direct loads before the preload of the same path, so it serves as the plain-load reference.
  // The missing-file row checks that a failed preload still leads to the same error and the same
  // atlas state.
  for (const Case& c : {Case{desktop::kRegularFontPath, true}, Case{"/nonexistent/a.ttf", false}}) {
    desktop::FontAtlas direct, preloaded;
    std::string direct_error, preload_error;
    EXPECT_EQ(direct.load(c.regular, desktop::kBoldFontPath, &direct_error), c.ok);
    desktop::FontAtlas::preload(c.regular, desktop::kBoldFontPath);
    EXPECT_EQ(preloaded.load(c.regular, desktop::kBoldFontPath, &preload_error), c.ok);
    EXPECT_EQ(preload_error, direct_error);
    EXPECT_TRUE(preloaded.pixels() == direct.pixels()) << c.regular;
    EXPECT_TRUE(preloaded.outline_pixels() == direct.outline_pixels()) << c.regular;
    EXPECT_EQ(preloaded.measure("Coins 450", 28, true), direct.measure("Coins 450", 28, true));
  }
}

TEST(FontAtlasLoad, MissingFileIsReportedNotFatal) {
  desktop::FontAtlas font;
  std::string error;
  // The bold path is the usual one, so a single missing face is enough to fail the load.
  EXPECT_FALSE(font.load("/nonexistent/font.ttf", desktop::kBoldFontPath, &error));
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
  EXPECT_FALSE(font.loaded());
}

}  // namespace
