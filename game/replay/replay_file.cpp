// The replay file format (see replay_file.h). Inputs are stored as changes: a tag byte either
// repeats the previous step's input for up to 128 steps or says which of throttle, brake and
// steer follow as exact floats (the run must play again bit for bit) and carries the boost flag.
#include "game/replay/replay_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#ifndef STUNTCAR_BUILD_ID
// Fallback for a build that is given no id, so that build_id always has a text to write and
// compare.
#define STUNTCAR_BUILD_ID "unknown"
#endif

namespace replay {

namespace {

constexpr std::array<char, 4> kMagic{'S', 'C', 'R', 'P'};
// Must change with any change of the layout below, since decode refuses every version but this
// one.
constexpr std::uint16_t kFormatVersion = 1;
// An hour of driving per level load: more is not a run, it is a damaged count.
constexpr std::uint32_t kMaxSteps = 60u * 60u * 60u;
// Checked in decode before the segments are allocated, so a damaged count cannot ask for a huge
// amount of memory.
constexpr std::uint32_t kMaxSegments = 1000;

// With this bit set, the low seven bits hold the repeat count minus one: 0x85 repeats six steps.
// Without it the low four bits are the flags below: 0x0C means a steer float follows and the boost
// is on.
constexpr std::uint8_t kRepeat = 0x80;
constexpr std::uint8_t kThrottle = 0x01;
constexpr std::uint8_t kBrake = 0x02;
constexpr std::uint8_t kSteer = 0x04;
constexpr std::uint8_t kNitro = 0x08;
constexpr std::uint32_t kMaxRepeat = 128;

// The common reflected CRC-32, with all ones as start value and final xor. The table is built
// once, on the first call, and then handles a whole byte per step.
std::uint32_t crc32(std::span<const std::uint8_t> data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : data) c = table[(c ^ b) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Appends values lowest byte first by shifting, so the file is the same whatever the byte order of
// the machine: a u16 of 1 becomes 01 00.
class Writer {
 public:
  std::vector<std::uint8_t> bytes;
  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u16(std::uint16_t v) { put(v, 2); }
  void u32(std::uint32_t v) { put(v, 4); }
  void u64(std::uint64_t v) { put(v, 8); }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
  }
  // The length takes one byte, so the text may have at most 255 bytes; encode cuts the build id to
  // fit.
  void text(const std::string& s) {
    u8(static_cast<std::uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }

 private:
  void put(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

// Reads what Writer wrote. A failure sticks: after the first short read, each later read gives 0
// or an empty text, so a caller may read several fields and test ok() once.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  bool ok() const { return ok_; }
  std::size_t left() const { return b_.size() - at_; }
  std::uint8_t u8() { return static_cast<std::uint8_t>(get(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
  std::uint64_t u64() { return get(8); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  float f32() {
    const std::uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  std::string text() {
    const std::size_t n = u8();
    if (!ok_ || left() < n) return fail(), std::string();
    std::string s(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return s;
  }
  void fail() { ok_ = false; }

 private:
  std::uint64_t get(int n) {
    if (!ok_ || left() < static_cast<std::size_t>(n)) {
      ok_ = false;
      return 0;
    }
    std::uint64_t v = 0;
    // Widened before the shift, because shifting a plain int by 32 bits or more is undefined.
    for (int i = 0; i < n; ++i) v |= std::uint64_t(b_[at_ + i]) << (8 * i);
    at_ += static_cast<std::size_t>(n);
    return v;
  }
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Bit for bit: -0 and 0 are different inputs here.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_input(const vehicle::DriverInput& a, const vehicle::DriverInput& b) {
  return same_bits(a.throttle, b.throttle) && same_bits(a.brake, b.brake) &&
         same_bits(a.steer, b.steer) && a.nitro == b.nitro;
}

// Both this and read_inputs start from a default DriverInput as the previous step, and must keep
// doing so. 200 steps equal to that default are written as 0xFF (128 repeats) and 0xC7 (72
// repeats).
void write_inputs(Writer& w, const std::vector<vehicle::DriverInput>& inputs) {
  vehicle::DriverInput prev;
  std::uint32_t repeat = 0;
  auto flush = [&] {
    if (repeat == 0) return;
    w.u8(static_cast<std::uint8_t>(kRepeat | (repeat - 1)));
    repeat = 0;
  };
  for (const vehicle::DriverInput& in : inputs) {
    if (same_input(in, prev)) {
      if (++repeat == kMaxRepeat) flush();
      continue;
    }
    // The waiting repeats belong before this step, so they go out first.
    flush();
    // The boost flag holds the state, not a change: if only the boost goes off, the tag is 0x00
    // and no float follows.
    std::uint8_t tag = in.nitro ? kNitro : 0;
    if (!same_bits(in.throttle, prev.throttle)) tag |= kThrottle;
    if (!same_bits(in.brake, prev.brake)) tag |= kBrake;
    if (!same_bits(in.steer, prev.steer)) tag |= kSteer;
    w.u8(tag);
    if (tag & kThrottle) w.f32(in.throttle);
    if (tag & kBrake) w.f32(in.brake);
    if (tag & kSteer) w.f32(in.steer);
    prev = in;
  }
  flush();
}

// Reserves count entries at once, so the caller has to limit count first. Returns true only if
// exactly count steps were read.
bool read_inputs(Reader& r, std::uint32_t count, std::vector<vehicle::DriverInput>& out) {
  out.clear();
  out.reserve(count);
  vehicle::DriverInput prev;
  while (out.size() < count && r.ok()) {
    const std::uint8_t tag = r.u8();
    if (tag & kRepeat) {
      const std::uint32_t n = (tag & 0x7Fu) + 1;
      if (out.size() + n > count) return false;
      out.insert(out.end(), n, prev);
      continue;
    }
    // Bits 4 to 6 have no meaning in this format, so a tag with one of them set is damage.
    if (tag & 0x70) return false;
    vehicle::DriverInput in = prev;
    in.nitro = (tag & kNitro) != 0;
    if (tag & kThrottle) in.throttle = r.f32();
    if (tag & kBrake) in.brake = r.f32();
    if (tag & kSteer) in.steer = r.f32();
    out.push_back(in);
    prev = in;
  }
  // A failed read gives tag 0 and still adds a step, so the size alone does not prove success.
  return r.ok() && out.size() == count;
}

// Clamped before the cast because a value outside the 32-bit range would be undefined there; the
// limit is 2000 km either way. 1.2346 becomes 1235.
std::int32_t to_mm(float v) {
  const double mm = std::round(static_cast<double>(v) * 1000.0);
  return static_cast<std::int32_t>(std::clamp(mm, -2.0e9, 2.0e9));
}
// The clamp keeps a component that rounding pushed just past 1 inside 16 bits. 0.5 gives 16383.5,
// which rounds to 16384.
std::int16_t to_unit(float v) {
  return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
}

}  // namespace

// Adds up end_step, not the input counts, so steps after a failure are left out: a failure at 300
// and a finish at 500 give 800.
std::uint32_t Replay::finish_steps() const {
  std::uint32_t n = 0;
  for (const Segment& s : segments) n += s.end_step;
  return n;
}

const std::string& build_id() {
  static const std::string id = STUNTCAR_BUILD_ID;
  return id;
}

int steps_to_ms(std::uint32_t steps) {
  // Computed in double, as steps * 1000 could overflow 32 bits. 800 steps give 13333 ms.
  return static_cast<int>(std::llround(static_cast<double>(steps) * 1000.0 / kStepsPerSecond));
}

Pose quantized(const Pose& p) {
  Pose q;
  // The same rounding and division as in encode and decode, so the floats match bit for bit after
  // a round trip. The rotation is normalized here because encode does not do it.
  for (int i = 0; i < 3; ++i) q.position[i] = static_cast<float>(to_mm(p.position[i])) / 1000.f;
  const glm::quat n = glm::normalize(p.rotation);
  q.rotation = glm::quat(to_unit(n.w) / 32767.f, to_unit(n.x) / 32767.f, to_unit(n.y) / 32767.f,
                         to_unit(n.z) / 32767.f);
  return q;
}

// Writes the fields in exactly the order decode reads them, so the two must change together. Mode,
// level, car and rim are kept in one byte each.
std::vector<std::uint8_t> encode(const Replay& r) {
  Writer w;
  for (char c : kMagic) w.u8(static_cast<std::uint8_t>(c));
  w.u16(kFormatVersion);
  w.text(r.build.substr(0, 255));
  w.u8(static_cast<std::uint8_t>(r.mode));
  w.u8(static_cast<std::uint8_t>(r.level));
  w.u8(static_cast<std::uint8_t>(r.car));
  w.u8(static_cast<std::uint8_t>(r.rim));
  w.u64(r.seed);
  w.u32(static_cast<std::uint32_t>(r.segments.size()));
  for (const Segment& s : r.segments) {
    w.u8(s.continued ? 1 : 0);
    w.u32(s.end_step);
    w.u32(static_cast<std::uint32_t>(s.inputs.size()));
    write_inputs(w, s.inputs);
  }
  w.u32(static_cast<std::uint32_t>(r.events.size()));
  for (const Event& e : r.events) {
    w.u32(e.segment);
    w.u32(e.step);
    w.u8(static_cast<std::uint8_t>(e.kind));
    w.i32(e.value);
  }
  w.u32(static_cast<std::uint32_t>(r.poses.size()));
  for (const Pose& p : r.poses) {
    for (int i = 0; i < 3; ++i) w.i32(to_mm(p.position[i]));
    w.i16(to_unit(p.rotation.w));
    w.i16(to_unit(p.rotation.x));
    w.i16(to_unit(p.rotation.y));
    w.i16(to_unit(p.rotation.z));
  }
  w.u32(crc32(w.bytes));
  // bytes is a member, so without the move the return would copy it.
  return std::move(w.bytes);
}

bool decode(std::span<const std::uint8_t> bytes, Replay& out, std::string& error) {
  // Ten bytes is the least that holds the magic, the version and the checksum; the subspans below
  // rely on it.
  if (bytes.size() < kMagic.size() + 2 + 4 ||
      std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
    error = "not a replay file";
    return false;
  }
  Reader head(bytes.subspan(kMagic.size()));
  const std::uint16_t version = head.u16();
  // Tested before the checksum, so that a file of another format is reported as such and not as
  // damaged.
  if (version != kFormatVersion) {
    error = "replay format " + std::to_string(version) +
            " is not readable by this build (it reads " + std::to_string(kFormatVersion) + ")";
    return false;
  }
  const auto body = bytes.first(bytes.size() - 4);
  Reader tail(bytes.subspan(bytes.size() - 4));
  if (crc32(body) != tail.u32()) {
    error = "the replay file is damaged (checksum mismatch)";
    return false;
  }
  auto damaged = [&](const char* what) {
    error = std::string("the replay file is damaged (") + what + ")";
    return false;
  };

  // Covers the body without the checksum, so anything left over at the end is surplus data.
  Reader r(body.subspan(kMagic.size() + 2));
  Replay rp;
  rp.build = r.text();
  rp.mode = r.u8();
  rp.level = r.u8();
  rp.car = r.u8();
  rp.rim = r.u8();
  rp.seed = r.u64();
  if (!r.ok()) return damaged("short header");
  if (rp.mode < 0 || rp.mode > 4 || rp.mode == 2 || rp.level < 1 || rp.level > 20 || rp.car < 1 ||
      rp.car > 8)
    return damaged("level or car out of range");
  const std::uint32_t segments = r.u32();
  if (!r.ok() || segments == 0 || segments > kMaxSegments) return damaged("segment count");
  rp.segments.resize(segments);
  for (Segment& s : rp.segments) {
    s.continued = r.u8() != 0;
    s.end_step = r.u32();
    const std::uint32_t n = r.u32();
    // n is limited before read_inputs reserves room for it, and end_step has to name one of the n
    // recorded steps.
    if (!r.ok() || n > kMaxSteps || s.end_step == 0 || s.end_step > n)
      return damaged("segment length");
    if (!read_inputs(r, n, s.inputs)) return damaged("inputs");
  }
  if (rp.segments.front().continued) return damaged("a run starts at the start");
  const std::uint32_t events = r.u32();
  // An event takes 13 bytes (4 + 4 + 1 + 4), so the remaining bytes limit the count before
  // anything is allocated. Dividing avoids the overflow that events * 13 could have.
  if (!r.ok() || events > r.left() / 13) return damaged("event count");
  rp.events.resize(events);
  for (Event& e : rp.events) {
    e.segment = r.u32();
    e.step = r.u32();
    const std::uint8_t kind = r.u8();
    e.value = r.i32();
    // The raw byte is tested before it becomes an EventKind. A short read gives 0, which is
    // refused here too.
    if (kind != static_cast<std::uint8_t>(EventKind::Camera) &&
        kind != static_cast<std::uint8_t>(EventKind::Car))
      return damaged("event kind");
    e.kind = static_cast<EventKind>(kind);
    // The segment is checked before it is used as an index. Steps up to the input count are
    // allowed, not just up to end_step, since a load goes on after the failure.
    if (e.segment >= segments || e.step == 0 || e.step > rp.segments[e.segment].inputs.size())
      return damaged("event step");
  }
  const std::uint32_t poses = r.u32();
  // A pose takes 20 bytes: three 32-bit positions and four 16-bit rotation parts.
  if (!r.ok() || poses > r.left() / 20) return damaged("pose count");
  rp.poses.resize(poses);
  for (Pose& p : rp.poses) {
    for (int i = 0; i < 3; ++i) p.position[i] = static_cast<float>(r.i32()) / 1000.f;
    // Separate variables fix the order of the reads; as arguments of one call they could be
    // evaluated in any order.
    const float w = r.i16() / 32767.f, x = r.i16() / 32767.f, y = r.i16() / 32767.f,
                z = r.i16() / 32767.f;
    p.rotation = glm::quat(w, x, y, z);
  }
  if (!r.ok() || r.left() != 0) return damaged("trailing bytes");
  // out is assigned only here, so a refused file leaves the caller's replay unchanged.
  out = std::move(rp);
  return true;
}

bool check_build(const Replay& r, std::string& error) {
  if (r.build == build_id()) return true;
  error = "the replay was recorded by build " + (r.build.empty() ? "?" : r.build) +
          ", this is build " + build_id();
  return false;
}

}  // namespace replay
