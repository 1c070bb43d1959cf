#include "app/desktop/procedural_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace {

struct Stats {
  float mean = 0.f;
  int distinct = 0;
  bool grey = true;
};

Stats stats_of(const std::vector<std::uint8_t>& px) {
  Stats s;
  std::set<int> values;
  double sum = 0;
  for (std::size_t i = 0; i < px.size(); i += 4) {
    sum += px[i];
    values.insert(px[i]);
    s.grey = s.grey && px[i] == px[i + 1] && px[i] == px[i + 2] && px[i + 3] == 255;
  }
  s.mean = static_cast<float>(sum / (px.size() / 4) / 255.0);
  s.distinct = static_cast<int>(values.size());
  return s;
}

struct PatternCase {
  const char* name;
  float min_mean, max_mean;
  int min_distinct;
};

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, HasItsCharacter) {
  const PatternCase& c = GetParam();
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(desktop::generate_pattern(c.name, 64, px));
  ASSERT_EQ(px.size(), 64u * 64u * 4u);
  const Stats s = stats_of(px);
  EXPECT_TRUE(s.grey) << "patterns are neutral so materials can tint them";
  EXPECT_GE(s.mean, c.min_mean);
  EXPECT_LE(s.mean, c.max_mean);
  EXPECT_GE(s.distinct, c.min_distinct);
}

INSTANTIATE_TEST_SUITE_P(Patterns, PatternTest,
                         ::testing::Values(PatternCase{"checker", 0.6f, 0.9f, 2},
                                           PatternCase{"asphalt", 0.5f, 0.75f, 10},
                                           PatternCase{"stripes", 0.45f, 0.75f, 2},
                                           PatternCase{"grid", 0.5f, 0.75f, 2},
                                           PatternCase{"noise", 0.4f, 0.9f, 30},
                                           PatternCase{"white", 1.f, 1.f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PatternTest, UnknownNameFallsBackToWhite) {
  std::vector<std::uint8_t> px;
  EXPECT_FALSE(desktop::generate_pattern("marble", 16, px));
  ASSERT_EQ(px.size(), 16u * 16u * 4u);
  EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](std::uint8_t v) { return v == 255; }));
}

TEST(PatternTest, CheckerAlternatesBetweenNeighbouringCells) {
  std::vector<std::uint8_t> px;
  desktop::generate_pattern("checker", 64, px);
  auto at = [&](int x, int y) { return px[(y * 64 + x) * 4]; };
  // 8 cells across: cell width 8 pixels.
  EXPECT_NE(at(2, 2), at(10, 2));
  EXPECT_NE(at(2, 2), at(2, 10));
  EXPECT_EQ(at(2, 2), at(10, 10));
}

TEST(PatternTest, NoiseTilesAcrossItsEdges) {
  std::vector<std::uint8_t> px;
  desktop::generate_pattern("noise", 128, px);
  // Opposite edges of a tiling texture are close in value; a random pair of columns is not
  // always. Compare the mean edge step with the mean step inside.
  double edge = 0, inner = 0;
  for (int y = 0; y < 128; ++y) {
    edge += std::abs(px[(y * 128 + 127) * 4] - px[(y * 128) * 4]);
    inner += std::abs(px[(y * 128 + 64) * 4] - px[(y * 128 + 63) * 4]);
  }
  EXPECT_LT(edge, inner * 3 + 128 * 2);
}

TEST(PatternTest, EachMipmapLevelIsTheRoundedMeanOfTheTwoByTwoBelow) {
  // 4 x 4 RGBA: the channels of pixel (x, y) are x + 4y, 10 (x + y), 255 and 255 - 17x.
  std::vector<std::uint8_t> px(4 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      std::uint8_t* p = &px[(y * 4 + x) * 4];
      p[0] = static_cast<std::uint8_t>(x + 4 * y);
      p[1] = static_cast<std::uint8_t>(10 * (x + y));
      p[2] = 255;
      p[3] = static_cast<std::uint8_t>(255 - 17 * x);
    }
  std::vector<std::uint8_t> half, quarter;
  desktop::half_size(px, 4, half);
  ASSERT_EQ(half.size(), 2u * 2u * 4u);
  // Top right of the first level: pixels (2..3, 0..1) -> red (2+3+6+7)/4 = 4.5 -> 5.
  const std::uint8_t* p = &half[(0 * 2 + 1) * 4];
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(p[1], 30);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[3], 213);  // (221 + 204 + 221 + 204) / 4 = 212.5, rounded up
  desktop::half_size(half, 2, quarter);
  ASSERT_EQ(quarter.size(), 4u);
  EXPECT_EQ(quarter[2], 255);
  EXPECT_NEAR(quarter[0], 7.5, 0.5 + 1e-9);  // the mean of 0 … 15
}

// The patterns made ahead on the worker are the very pixels the renderer would make on the spot,
// every mipmap level, and each is handed out once.
TEST(PreparedPatterns, SameAsMadeOnTheSpotAndTakenOnce) {
  // A window opened earlier in this process may have left some of its own size.
  for (std::string_view name : desktop::kProceduralPatterns)
    desktop::take_prepared_pattern(name, desktop::kPatternSize);
  constexpr int kSize = 32;
  desktop::prepare_patterns(kSize);
  EXPECT_FALSE(desktop::take_prepared_pattern("checker", 64));   // another size: not these
  EXPECT_FALSE(desktop::take_prepared_pattern("white", kSize));  // a 1 x 1 texture of its own
  for (std::string_view name : desktop::kProceduralPatterns) {
    if (name == "white") continue;
    SCOPED_TRACE(std::string(name));
    std::optional<desktop::PatternMips> ahead = desktop::take_prepared_pattern(name, kSize);
    ASSERT_TRUE(ahead);
    EXPECT_FALSE(desktop::take_prepared_pattern(name, kSize));
    std::vector<std::uint8_t> level, next;
    desktop::generate_pattern(name, kSize, level);
    ASSERT_EQ(ahead->levels.size(), 6u);  // 32, 16, 8, 4, 2, 1
    for (int size = kSize, mip = 0; size >= 1; size /= 2, ++mip) {
      EXPECT_EQ(ahead->levels[mip], level) << "level " << mip;
      if (size > 1) {
        desktop::half_size(level, size, next);
        level.swap(next);
      }
    }
  }
}

}  // namespace
