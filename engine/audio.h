// Audio state: sources, the global volume and the global pause. Sounds are named clips that the
// back-end knows ("click", "coin", "checkpoint", "explosion", "finish", "fire", "medal", "engine").
#pragma once

#include <cstdint>
#include <string>

#include "engine/object.h"

namespace engine {

class AudioSource final : public Component {
 public:
  std::string clip;
  float volume = 1.f;
  float pitch = 1.f;
  bool loop = false;
  bool play_on_awake = false;

  void play();
  void stop();
  bool is_playing() const { return playing_; }
  /// How many times play() was called (tests and the scenario runner read it).
  std::uint64_t play_count() const { return play_count_; }

  void Awake() override;
  void OnDisable() override;

 private:
  friend class Audio;
  bool playing_ = false;
  std::uint64_t play_count_ = 0;
  double started_at_ = 0.0;
};

/// Plays sounds for real (SDL2 audio in the desktop app).
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void play(const AudioSource& source) = 0;
  virtual void stop(const AudioSource& source) = 0;
  /// Called once per frame with the state that applies to everything.
  virtual void set_global(float volume, bool paused) = 0;
  /// The engine tone: pitch 0 = silent idle … 1 = top speed.
  virtual void set_engine_tone(float /*level*/) {}
};

/// Global audio state: AudioListener-style volume and pause.
class Audio {
 public:
  float volume() const { return volume_; }
  void set_volume(float v) { volume_ = v; }
  bool paused() const { return paused_; }
  void set_paused(bool p) { paused_ = p; }
  void set_backend(AudioBackend* b) { backend_ = b; }
  AudioBackend* backend() const { return backend_; }

 private:
  float volume_ = 1.f;
  bool paused_ = false;
  AudioBackend* backend_ = nullptr;
};

}  // namespace engine
