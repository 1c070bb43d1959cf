// The mixer without a device: what play, stop, the global volume and pause do to the samples.
#include "app/desktop/sdl_audio.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/desktop/synth.h"
#include "engine/engine.h"
#include "engine/prefs.h"

namespace {

// Sums in double so that thousands of small squares do not lose precision. The buffer must not be
// empty, since the sum is divided by its size.
float rms(const std::vector<float>& s) {
  double e = 0;
  for (float v : s) e += v * v;
  return static_cast<float>(std::sqrt(e / s.size()));
}

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.set_prefs(&prefs_);
    engine_.register_scene(0, [](engine::Scene&) {});
    engine_.load_scene_now(0);
    auto& go = engine_.create_object("Sound");
    source_ = &go.add_component<engine::AudioSource>();
    source_->clip = "explosion";
  }
  // The buffer starts at 7, far outside the normal sample range, so a mixer that adds to it or
  // leaves samples untouched cannot pass for silent.
  std::vector<float> mix(int frames = 2048) {
    std::vector<float> out(frames, 7.f);
    audio_.mix(out.data(), frames);
    return out;
  }

  // The engine keeps a pointer to the preferences; being declared first, they are destroyed after
  // it.
  engine::MemorySaveStore prefs_;
  engine::Engine engine_;
  engine::AudioSource* source_ = nullptr;
  desktop::SdlAudio audio_;
};

TEST_F(SdlAudioTest, SilentUntilSomethingPlays) {
  EXPECT_EQ(rms(mix()), 0.f);
  audio_.play(*source_);
  EXPECT_EQ(audio_.voices_playing(), 1);
  EXPECT_GT(rms(mix()), 0.05f);
}

// Each mix continues from where the last one ended, so loud and quiet measure different stretches
// of the explosion. That is why a quarter of the volume is only required to fall below half the
// level.
TEST_F(SdlAudioTest, GlobalVolumeAndPauseApply) {
  audio_.play(*source_);
  audio_.set_global(1.f, false);
  const float loud = rms(mix());
  audio_.set_global(0.25f, false);
  const float quiet = rms(mix());
  EXPECT_LT(quiet, loud * 0.5f);
  EXPECT_GT(quiet, 0.f);
  audio_.set_global(1.f, true);
  EXPECT_EQ(rms(mix()), 0.f);
  EXPECT_EQ(audio_.voices_playing(), 1) << "a pause keeps the sound for later";
  audio_.set_global(0.f, false);
  EXPECT_EQ(rms(mix()), 0.f);
}

TEST_F(SdlAudioTest, StopEndsOnlyThatSourcesSound) {
  auto& other = engine_.create_object("Other").add_component<engine::AudioSource>();
  other.clip = "fire";
  audio_.play(*source_);
  audio_.play(other);
  audio_.stop(*source_);
  EXPECT_EQ(audio_.voices_playing(), 1);
  audio_.stop(other);
  EXPECT_EQ(rms(mix()), 0.f);
}

// An unknown clip must not take a voice at all, while a known one gives its voice back once its
// samples run out during a mix.
TEST_F(SdlAudioTest, UnknownClipAndFinishedClipsFreeTheirVoice) {
  source_->clip = "no-such-sound";
  audio_.play(*source_);
  EXPECT_EQ(audio_.voices_playing(), 0);
  source_->clip = "click";
  audio_.play(*source_);
  mix(desktop::kSampleRate);  // a second is longer than the click
  EXPECT_EQ(audio_.voices_playing(), 0);
}

// A negative value means no car, and then the tone is silent. For the audible case half a second
// is mixed and thrown away first, so the measured block lies past the fade-in.
TEST_F(SdlAudioTest, EngineToneOnlyWithACar) {
  audio_.set_engine_tone(-1.f);
  EXPECT_EQ(rms(mix(8192)), 0.f);
  audio_.set_engine_tone(0.5f);
  mix(desktop::kSampleRate / 2);  // the tone fades in
  EXPECT_GT(rms(mix(4096)), 0.02f);
}

}  // namespace
