// SDL2 audio back-end: mixes the synthesised clips and the engine tone on SDL's audio thread.
// Without an audio device (Xvfb, CI) it stays silent and everything else goes on.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/services.h"

namespace desktop {

class SdlAudio final : public engine::AudioBackend {
 public:
  SdlAudio();
  ~SdlAudio() override;
  /// Opens the default device; false (with a log line) if there is none.
  bool open(engine::Log& log);
  bool is_open() const { return device_ != 0; }

  void play(const engine::AudioSource& source) override;
  void stop(const engine::AudioSource& source) override;
  void set_global(float volume, bool paused) override;
  void set_engine_tone(float level) override;

  /// Mixes `frames` mono samples (the device callback; public for tests without a device).
  void mix(float* out, int frames);
  int voices_playing() const;

 private:
  struct Clip {
    std::string name;
    std::vector<float> samples;
    bool made = false;  ///< synthesised (on its first play)
  };
  struct Voice {
    const Clip* clip = nullptr;
    double pos = 0.0;
    float volume = 1.f, pitch = 1.f;
    bool loop = false;
    engine::ObjectRef source;
  };
  static void callback(void* self, Uint8* stream, int len);
  void lock();
  void unlock();

  std::vector<Clip> clips_;
  std::array<Voice, 24> voices_{};
  SDL_AudioDeviceID device_ = 0;
  std::atomic<float> volume_{1.f};
  std::atomic<bool> paused_{false};
  std::atomic<float> engine_level_{-1.f};  // < 0: no car, no tone
  float engine_phase_ = 0.f, engine_smooth_ = 0.f, engine_gain_ = 0.f;
};

}  // namespace desktop
