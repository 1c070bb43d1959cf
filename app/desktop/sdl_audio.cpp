/*
 * Plays short clips and a continuous engine tone by adding them into one mono float stream. Calls
 * such as play and stop change the voice table under the device lock, while SDL's audio thread
 * runs mix over the same table through the callback. Volume, pause and engine level cross over as
 * atomics and need no lock. Voices point into the clip list, which therefore must keep its size
 * after construction.
 */
#include "app/desktop/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/desktop/synth.h"

namespace desktop {

SdlAudio::SdlAudio() {
  // The names now, the samples at each clip's first play (a fraction of a millisecond each),
  // so that start-up synthesises nothing.
  clips_.reserve(std::size(kClipNames));
  for (std::string_view name : kClipNames) clips_.push_back(Clip{std::string(name), {}, false});
}

SdlAudio::~SdlAudio() {
  // Closing the device ends the callbacks before the voices and clips they read are destroyed.
  if (device_) SDL_CloseAudioDevice(device_);
}

bool SdlAudio::open(engine::Log& log) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log.warning(std::string("no audio: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  // The final 0 allows no changes to the format, so SDL converts where the hardware differs and
  // mix can count on mono floats at kSampleRate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    log.warning(std::string("no audio device: ") + SDL_GetError());
    return false;
  }
  // SDL opens devices paused; the callback does not run until this call.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::lock() {
  if (device_) SDL_LockAudioDevice(device_);
}
void SdlAudio::unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

// Unknown clip names are ignored. A pitch of zero or less is replaced by 1, since the voice would
// otherwise never move forward through its clip.
void SdlAudio::play(const engine::AudioSource& source) {
  Clip* clip = nullptr;
  for (Clip& c : clips_)
    if (c.name == source.clip) clip = &c;
  if (!clip) return;
  // No voice plays a clip before it is made, so the mixer never sees its samples change.
  if (!clip->made) {
    // Done before taking the lock, so the audio thread is not held up by the synthesis.
    synthesise_clip(clip->name, clip->samples);
    clip->made = true;
  }
  lock();
  // A free voice, else the one closest to its end.
  Voice* v = nullptr;
  for (Voice& cand : voices_)
    if (!cand.clip) {
      v = &cand;
      break;
    }
  if (!v) {
    v = &voices_[0];
    // Compares the fraction played, not the samples left: 2000 of 2500 (0.8) is given up before
    // 20000 of 50000 (0.4).
    for (Voice& cand : voices_)
      if (!cand.loop && cand.pos / cand.clip->samples.size() > v->pos / v->clip->samples.size())
        v = &cand;
  }
  *v = Voice{clip,        0.0,         source.volume, source.pitch > 0.f ? source.pitch : 1.f,
             source.loop, source.ref()};
  unlock();
}

void SdlAudio::stop(const engine::AudioSource& source) {
  lock();
  // A null clip marks a voice as free, and one source may hold several voices.
  for (Voice& v : voices_)
    if (v.clip && v.source == source.ref()) v.clip = nullptr;
  unlock();
}

void SdlAudio::set_global(float volume, bool paused) {
  volume_.store(std::clamp(volume, 0.f, 1.f));
  paused_.store(paused);
}

void SdlAudio::set_engine_tone(float level) { engine_level_.store(level); }

// A voice counts until mix runs past its end, so sounds held by a pause are included.
int SdlAudio::voices_playing() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.clip != nullptr;
  return n;
}

void SdlAudio::callback(void* self, Uint8* stream, int len) {
  // SDL gives the length in bytes: 4096 bytes are 1024 mono samples.
  static_cast<SdlAudio*>(self)->mix(reinterpret_cast<float*>(stream),
                                    len / static_cast<int>(sizeof(float)));
}

void SdlAudio::mix(float* out, int frames) {
  // SDL does not clear the buffer, so this has to come before the early return for a pause.
  std::fill(out, out + frames, 0.f);
  // A paused game is silent but keeps its place in every sound.
  if (paused_.load()) return;
  const float master = volume_.load();
  for (Voice& v : voices_) {
    if (!v.clip) continue;
    const std::vector<float>& s = v.clip->samples;
    for (int i = 0; i < frames; ++i) {
      // The fraction is cut off without interpolation: at pitch 1.5 the samples read are 0, 1, 3,
      // 4.
      std::size_t idx = static_cast<std::size_t>(v.pos);
      if (idx >= s.size()) {
        // An empty clip ends even when looping, as there is no sample 0 to go back to.
        if (!v.loop || s.empty()) {
          v.clip = nullptr;
          break;
        }
        v.pos = 0.0;
        idx = 0;
      }
      out[i] += s[idx] * v.volume * master;
      v.pos += v.pitch;
    }
  }
  const float level = engine_level_.load();
  const float target_gain = level >= 0.f ? 0.16f : 0.f;
  for (int i = 0; i < frames; ++i) {
    // Level and gain move 0.05% of the way per sample, a time constant of about 45 ms, so that a
    // jump in level or the tone's start and end make no click.
    engine_smooth_ += (std::max(level, 0.f) - engine_smooth_) * 0.0005f;
    engine_gain_ += (target_gain - engine_gain_) * 0.0005f;
    engine_phase_ += 6.2831853f / kSampleRate * engine_frequency(engine_smooth_);
    // Keeps the phase small, where floats are precise. One subtraction is enough, as a step at the
    // top 220 Hz is only about 0.03.
    if (engine_phase_ > 6.2831853f) engine_phase_ -= 6.2831853f;
    // A buzzy engine: fundamental plus odd harmonics.
    const float p = engine_phase_;
    const float tone = std::sin(p) + 0.45f * std::sin(3.f * p) + 0.2f * std::sin(5.f * p);
    out[i] += tone * engine_gain_ * master;
    // Clamped after the last addition, because voices and tone together can pass full scale.
    out[i] = std::clamp(out[i], -1.f, 1.f);
  }
}

}  // namespace desktop
