// Audio sources: play/stop state, handed to the back-end when one is installed.
#include "engine/audio.h"

#include "engine/engine.h"

namespace engine {

void AudioSource::play() {
  Engine& e = engine();
  if (playing_ && e.audio().backend()) e.audio().backend()->stop(*this);
  playing_ = true;
  ++play_count_;
  started_at_ = e.time().time();
  if (e.audio().backend()) e.audio().backend()->play(*this);
}

void AudioSource::stop() {
  if (!playing_) return;
  playing_ = false;
  if (AudioBackend* b = engine().audio().backend()) b->stop(*this);
}

void AudioSource::Awake() {
  if (play_on_awake) play();
}

void AudioSource::OnDisable() { stop(); }

}  // namespace engine
