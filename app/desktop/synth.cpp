// Each sound is a few oscillators and envelopes: enough character to tell the events apart.
#include "app/desktop/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace desktop {
namespace {

constexpr float kTwoPi = 6.2831853f;

// Xorshift generator. The state must not start at zero, which it could never leave; the fixed
// start makes a clip the same each time it is made.
struct Noise {
  std::uint32_t s = 0x1234567u;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The low 24 bits divided by half their range give about 0 to 2, shifted here to about -1 to
    // 1.
    return (s & 0xFFFFFF) / float(0x7FFFFF) - 1.f;
  }
};

void tone(std::vector<float>& out, float start_s, float dur_s, float f0, float f1, float amp,
          float decay) {
  const int a = static_cast<int>(start_s * kSampleRate);
  const int n = static_cast<int>(dur_s * kSampleRate);
  // Only ever grows the buffer, and samples are added below, so sounds may overlap: the second
  // note of "coin" starts at 0.07 s, while the first lasts until 0.08 s.
  if (out.size() < static_cast<std::size_t>(a + n)) out.resize(a + n, 0.f);
  float phase = 0.f;
  for (int i = 0; i < n; ++i) {
    const float t = i / float(kSampleRate);
    const float f = f0 + (f1 - f0) * (i / float(n));
    // The phase is summed step by step so that the wave stays continuous while the frequency
    // glides from f0 to f1.
    phase += kTwoPi * f / kSampleRate;
    // A rise over 4 ms, about 176 samples, avoids a click at the start.
    const float attack = std::min(1.f, i / (0.004f * kSampleRate));
    // `decay` is per second: at 60 the level falls to about 37% in 17 ms, at 4 in a quarter of a
    // second.
    const float env = attack * std::exp(-t * decay);
    out[a + i] += amp * env * (std::sin(phase) + 0.25f * std::sin(2.f * phase));
  }
}

void noise_burst(std::vector<float>& out, float start_s, float dur_s, float amp, float decay,
                 float lowpass) {
  Noise rng;
  const int a = static_cast<int>(start_s * kSampleRate);
  const int n = static_cast<int>(dur_s * kSampleRate);
  if (out.size() < static_cast<std::size_t>(a + n)) out.resize(a + n, 0.f);
  float y = 0.f;
  for (int i = 0; i < n; ++i) {
    const float t = i / float(kSampleRate);
    // One-pole low-pass: a smaller factor follows the noise more slowly and sounds duller, as with
    // 0.08 for "explosion" against 0.25 for "fire".
    y += lowpass * (rng.next() - y);
    out[a + i] += amp * y * std::exp(-t * decay);
  }
}

}  // namespace

bool synthesise_clip(std::string_view name, std::vector<float>& out) {
  // The helpers add to what is there, so old samples must go first; this also leaves `out` empty
  // for an unknown name.
  out.clear();
  if (name == "click") {
    tone(out, 0.f, 0.06f, 1400.f, 900.f, 0.35f, 60.f);
  } else if (name == "coin") {
    tone(out, 0.f, 0.08f, 988.f, 988.f, 0.3f, 12.f);
    tone(out, 0.07f, 0.3f, 1319.f, 1319.f, 0.3f, 9.f);
  } else if (name == "checkpoint") {
    tone(out, 0.f, 0.15f, 660.f, 660.f, 0.3f, 8.f);
    tone(out, 0.12f, 0.15f, 880.f, 880.f, 0.3f, 8.f);
    tone(out, 0.24f, 0.3f, 1100.f, 1100.f, 0.3f, 6.f);
  } else if (name == "explosion") {
    noise_burst(out, 0.f, 1.2f, 0.9f, 3.5f, 0.08f);
    tone(out, 0.f, 0.6f, 90.f, 40.f, 0.5f, 5.f);
  } else if (name == "finish") {
    const float notes[] = {523.f, 659.f, 784.f, 1047.f};
    // Notes start 0.13 s apart but last 0.45 s, so all four sound together from 0.39 s on.
    for (int i = 0; i < 4; ++i) tone(out, i * 0.13f, 0.45f, notes[i], notes[i], 0.22f, 4.f);
  } else if (name == "fire") {
    noise_burst(out, 0.f, 0.9f, 0.5f, 2.f, 0.25f);
  } else if (name == "medal") {
    tone(out, 0.f, 0.6f, 784.f, 784.f, 0.25f, 4.f);
    tone(out, 0.1f, 0.6f, 1175.f, 1175.f, 0.2f, 4.f);
    tone(out, 0.2f, 0.7f, 1568.f, 1568.f, 0.15f, 3.f);
  } else {
    return false;
  }
  // Overlapping parts add up and may pass full scale.
  for (float& s : out) s = std::clamp(s, -1.f, 1.f);
  return true;
}

// Rises linearly from 55 to 220 Hz, two octaves; level 0.5 gives 137.5 Hz. Levels outside 0 to 1
// are held at the ends.
float engine_frequency(float level) { return 55.f + 165.f * std::clamp(level, 0.f, 1.f); }

}  // namespace desktop
