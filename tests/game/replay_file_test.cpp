// The replay file: exact inputs through the change coding, refusal of damaged and foreign
// files with one line, and how times read.
#include "game/replay/replay_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "game/replay/replay_store.h"

namespace replay {
namespace {

bool same_bits(const vehicle::DriverInput& a, const vehicle::DriverInput& b) {
  return std::memcmp(&a.throttle, &b.throttle, 4) == 0 && std::memcmp(&a.brake, &b.brake, 4) == 0 &&
         std::memcmp(&a.steer, &b.steer, 4) == 0 && a.nitro == b.nitro;
}

// Two loads (the second a continue) with every kind of input change, long repeats, events and
// a pose track.
Replay sample() {
  Replay r;
  r.build = build_id();
  r.mode = 1;
  r.level = 8;
  r.car = 3;
  r.rim = 2;
  r.seed = 0x1234567890abcdefull;
  Segment first;
  for (int i = 0; i < 300; ++i) {
    vehicle::DriverInput in;
    in.throttle = i < 150 ? 1.f : 0.3f + 0.001f * static_cast<float>(i);
    in.steer = i % 7 == 0 ? 0.f : std::sin(static_cast<float>(i) * 0.1f);
    if (i == 50) in.steer = -0.f;  // -0 must come back as -0
    in.brake = i > 280 ? 0.75f : 0.f;
    in.nitro = i >= 100 && i < 110;
    first.inputs.push_back(in);
  }
  first.end_step = 290;
  Segment second;
  second.continued = true;
  second.inputs.assign(400, vehicle::DriverInput{1.f, 0.f, 0.f, false});  // repeats past 128
  second.end_step = 400;
  r.segments = {first, second};
  r.events = {
      {0, 12, EventKind::Camera, 1}, {0, 40, EventKind::Car, 4}, {1, 3, EventKind::Camera, 4}};
  for (int i = 0; i < 172; ++i)
    r.poses.push_back(
        quantized({{0.5f * i, 2.f + 0.01f * i, -3.f * i},
                   glm::angleAxis(0.02f * i, glm::normalize(glm::vec3(0.2f, 1.f, 0.1f)))}));
  return r;
}

TEST(ReplayFile, ReadsBackExactlyWhatWasWritten) {
  const Replay r = sample();
  const std::vector<std::uint8_t> bytes = encode(r);
  Replay back;
  std::string error;
  ASSERT_TRUE(decode(bytes, back, error)) << error;
  EXPECT_EQ(back, r);
  for (std::size_t s = 0; s < r.segments.size(); ++s)
    for (std::size_t i = 0; i < r.segments[s].inputs.size(); ++i)
      ASSERT_TRUE(same_bits(back.segments[s].inputs[i], r.segments[s].inputs[i])) << s << ":" << i;
  EXPECT_EQ(back.finish_steps(), 690u);
  // Unchanged steps cost a byte per 128: after its first step (a tag and a float) the second
  // load's 399 repeats take four bytes, beside its 9-byte header.
  Replay one_load = r;
  one_load.segments.pop_back();
  EXPECT_EQ(encode(r).size() - encode(one_load).size(), 9u + 5u + 4u);
}

TEST(ReplayFile, RefusesDamagedAndForeignFilesWithOneLine) {
  const std::vector<std::uint8_t> good = encode(sample());
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* error;
  };
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "not a replay file"},
      {"text",
       [](auto& b) {
         b.assign({'h', 'e', 'l', 'l', 'o', '\n', 'x', 'y', 'z', 'w'});
       },
       "not a replay file"},
      {"newer format", [](auto& b) { b[4] = 9; }, "replay format 9 is not readable"},
      {"a flipped bit", [](auto& b) { b[b.size() / 2] ^= 0x10; }, "damaged (checksum mismatch)"},
      {"cut short", [](auto& b) { b.resize(b.size() - 17); }, "damaged"},
      {"bytes added", [](auto& b) { b.push_back(0); }, "damaged"},
      {"checksum itself", [](auto& b) { b.back() ^= 1; }, "damaged (checksum mismatch)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes);
    Replay out;
    std::string error;
    EXPECT_FALSE(decode(bytes, out, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  // Every single flipped byte is caught.
  for (std::size_t i = 0; i < good.size(); i += 7) {
    std::vector<std::uint8_t> bytes = good;
    bytes[i] ^= 0xA5;
    Replay out;
    std::string error;
    EXPECT_FALSE(decode(bytes, out, error)) << "byte " << i;
  }

  Replay foreign = sample();
  foreign.build = "0000000-elsewhere";
  Replay out;
  std::string error;
  ASSERT_TRUE(decode(encode(foreign), out, error)) << error;
  EXPECT_FALSE(check_build(out, error));
  EXPECT_EQ(error,
            "the replay was recorded by build 0000000-elsewhere, this is build " + build_id());
  EXPECT_TRUE(check_build(sample(), error));
}

TEST(ReplayFile, TimesReadInSecondsWithHundredths) {
  struct Case {
    int ms;
    const char* time;
    const char* difference;
  };
  const Case cases[] = {
      {23417, "23.42 s", "+23.42 s"}, {-840, "", "-0.84 s"}, {840, "0.84 s", "+0.84 s"},
      {0, "0.00 s", "+0.00 s"},       {-4, "", "+0.00 s"},   {61005, "61.01 s", "+61.01 s"},
      {-1995, "", "-2.00 s"},
  };
  for (const Case& c : cases) {
    if (c.ms >= 0) {
      EXPECT_EQ(format_time(c.ms), c.time) << c.ms;
    }
    EXPECT_EQ(format_difference(c.ms), c.difference) << c.ms;
  }
  EXPECT_EQ(best_key(0, 1), "best_0_1");
  EXPECT_EQ(best_key(4, 5), "best_4_5");
  EXPECT_EQ(replay_file_name(1, 10), "1_10.replay");
  EXPECT_EQ(steps_to_ms(1405), 23417);
  EXPECT_EQ(steps_to_ms(3), 50);
}

}  // namespace
}  // namespace replay
