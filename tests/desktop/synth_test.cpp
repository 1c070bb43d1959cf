/*
 * Checks the generated sound clips and the engine pitch by measurable properties, not by exact
 * samples. A parameterised test runs over each listed clip name for length, peak and energy, while
 * the plain tests compare clips, try an unknown name and probe the pitch curve within and beyond
 * its range.
 */
#include "app/desktop/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

class ClipTest : public ::testing::TestWithParam<std::string_view> {};

TEST_P(ClipTest, IsShortAudibleAndUnclipped) {
  std::vector<float> s;
  ASSERT_TRUE(desktop::synthesise_clip(GetParam(), s));
  ASSERT_FALSE(s.empty());
  const float seconds = s.size() / float(desktop::kSampleRate);
  EXPECT_LE(seconds, 2.f);
  float peak = 0.f;
  double energy = 0;
  for (float v : s) {
    peak = std::max(peak, std::fabs(v));
    energy += v * v;
  }
  EXPECT_GT(peak, 0.05f);
  EXPECT_LE(peak, 1.f);
  // The mean level catches a clip that is only a spike: one full-scale sample among 20,000 silent
  // ones has a peak of 1 but an RMS of about 0.007.
  EXPECT_GT(std::sqrt(energy / s.size()), 0.01);
  // It fades out instead of ending on a click.
  EXPECT_LT(std::fabs(s.back()), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipTest, ::testing::ValuesIn(desktop::kClipNames),
                         [](const auto& info) { return std::string(info.param); });

TEST(SynthTest, ClipsDifferFromEachOther) {
  std::vector<float> coin, click, explosion;
  desktop::synthesise_clip("coin", coin);
  desktop::synthesise_clip("click", click);
  desktop::synthesise_clip("explosion", explosion);
  EXPECT_NE(coin.size(), click.size());
  EXPECT_GT(explosion.size(), coin.size());
}

TEST(SynthTest, UnknownClipIsRefused) {
  // Starts with one sample in the vector, so finding it empty proves that a refusal clears old
  // content.
  std::vector<float> s{1.f};
  EXPECT_FALSE(desktop::synthesise_clip("horn", s));
  EXPECT_TRUE(s.empty());
}

TEST(SynthTest, EngineToneRisesWithSpeedAndIsBounded) {
  EXPECT_LT(desktop::engine_frequency(0.f), desktop::engine_frequency(0.5f));
  EXPECT_LT(desktop::engine_frequency(0.5f), desktop::engine_frequency(1.f));
  // Speeds outside 0 to 1 are clamped: 3 sounds like 1, and -1 like 0.
  EXPECT_EQ(desktop::engine_frequency(1.f), desktop::engine_frequency(3.f));
  EXPECT_EQ(desktop::engine_frequency(0.f), desktop::engine_frequency(-1.f));
}

}  // namespace
