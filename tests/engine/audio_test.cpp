// Audio sources and the back-end they report to.
#include "engine/audio.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {

// Logs play and stop calls as text and keeps the last global volume and pause state, so the tests
// can check what an AudioSource and the engine's audio report to their back-end. The back-end is
// declared after the engine in the test that uses it, and its events are compared in call order.
class CountingAudio : public AudioBackend {
 public:
  std::vector<std::string> events;
  float volume = -1.f;
  bool paused = false;
  void play(const AudioSource& s) override { events.push_back("play " + s.clip); }
  void stop(const AudioSource& s) override { events.push_back("stop " + s.clip); }
  void set_global(float v, bool p) override {
    volume = v;
    paused = p;
  }
};

TEST(AudioTest, PlayStopAndDisableReachTheBackend) {
  Engine engine;
  CountingAudio backend;
  engine.audio().set_backend(&backend);
  GameObject& o = engine.create_object("Coin");
  auto& s = o.add_component<AudioSource>();
  s.clip = "coin";
  s.play();
  // Playing again while already playing restarts the clip: the back-end gets a stop, then a second
  // play.
  s.play();
  EXPECT_TRUE(s.is_playing());
  EXPECT_EQ(s.play_count(), 2u);
  o.set_active(false);
  EXPECT_FALSE(s.is_playing());
  s.stop();  // already stopped: nothing more
  EXPECT_EQ(backend.events,
            (std::vector<std::string>{"play coin", "stop coin", "play coin", "stop coin"}));
  engine.audio().set_volume(0.f);
  engine.audio().set_paused(true);
  // The global volume and pause are checked only after a frame has run, since the frame passes
  // them on to the back-end.
  engine.step_frame(1.f / 60.f);
  EXPECT_EQ(backend.volume, 0.f);
  EXPECT_TRUE(backend.paused);
}

TEST(AudioTest, PlayOnAwakeStartsWhenTheObjectFirstBecomesActive) {
  Engine engine;
  GameObject& o = engine.create_object("Music");
  o.set_active(false);
  auto& s = o.add_component<AudioSource>();
  s.play_on_awake = true;
  EXPECT_FALSE(s.is_playing());
  o.set_active(true);
  EXPECT_TRUE(s.is_playing());
  EXPECT_EQ(s.play_count(), 1u);
}

}  // namespace
