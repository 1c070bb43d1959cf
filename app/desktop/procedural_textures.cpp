// Patterns are neutral greys: materials tint them with _Color, so one "stripes" serves a red and
// white kerb as well as a blue barrier.
#include "app/desktop/procedural_textures.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>

namespace desktop {
namespace {

// Mixes a cell and a seed into 32 bits that depend on nothing else, so a pattern comes out the
// same on each run and thread. The casts to unsigned let the products wrap modulo 2^32, where
// signed ones would be undefined on overflow.
std::uint32_t hash2(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                    static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  // The shifts carry high bits down into the low ones, which rand01 keeps.
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// Uses the low 16 bits, so the result has 65536 steps and can be exactly 0 or exactly 1.
float rand01(int x, int y, std::uint32_t seed) { return (hash2(x, y, seed) & 0xFFFFu) / 65535.f; }

// Smooth value noise that wraps every `period` cells, so the texture tiles.
float value_noise(float x, float y, int period, std::uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  // The double modulo is needed because % keeps the sign of its left side: with period 8, cell -1
  // gives -1, then 7. Cell 8 becomes 0, so the last column blends into the first.
  auto at = [&](int cx, int cy) {
    return rand01(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
  };
  // The smoothstep weights have zero slope at 0 and 1, which hides the cell borders; 0.25 becomes
  // about 0.156 and 0.5 stays 0.5.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

std::uint8_t to_byte(float v) {
  // Adding a half rounds to the nearest step; at 1.0 the sum is 255.5, which still truncates to
  // 255.
  return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

}  // namespace

bool generate_pattern(std::string_view pattern, int size, std::vector<std::uint8_t>& out) {
  // Zero and negative sizes become one pixel, so the division below is defined and `out` is never
  // empty.
  size = std::max(size, 1);
  out.assign(static_cast<std::size_t>(size) * size * 4, 255);
  bool known = true;
  const float inv = 1.f / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples at pixel centres, so u and v stay strictly between 0 and 1 and the checker cells
      // below run from 0 to 7.
      const float u = (x + 0.5f) * inv, v = (y + 0.5f) * inv;
      float g = 1.f;
      if (pattern == "checker") {
        const int cx = static_cast<int>(u * 8), cy = static_cast<int>(v * 8);
        g = ((cx + cy) & 1) ? 0.55f : 0.95f;
      } else if (pattern == "asphalt") {
        // The scale and the period must be the same number (32 and 32, 8 and 8), or the noise
        // would not meet itself at the texture's edge.
        const float n =
            value_noise(u * 32, v * 32, 32, 7) * 0.5f + value_noise(u * 8, v * 8, 8, 3) * 0.5f;
        // Specks are drawn per pixel, not per u and v, so about 3% of the pixels get one at any
        // size and they land elsewhere when the size changes.
        const float speck = rand01(x, y, 11) > 0.97f ? 0.12f : 0.f;
        g = 0.52f + n * 0.2f + speck;
      } else if (pattern == "stripes") {
        // Diagonal bands: motion shows whichever axis the texture scrolls along.
        const float t = (u + v) * 4.f;
        // Crossing the texture along one axis raises t by exactly 4, a whole number of bands, so
        // the stripes join at the edges. For example u + v = 0.1 gives t = 0.4, light, and 0.2
        // gives 0.8, dark.
        g = (t - std::floor(t)) < 0.5f ? 0.95f : 0.25f;
      } else if (pattern == "grid") {
        const float gu = u * 8 - std::floor(u * 8), gv = v * 8 - std::floor(v * 8);
        const bool line = gu < 0.07f || gu > 0.93f || gv < 0.07f || gv > 0.93f;
        g = line ? 0.95f : 0.5f;
      } else if (pattern == "noise") {
        g = 0.35f + 0.65f * (value_noise(u * 16, v * 16, 16, 5) * 0.6f +
                             value_noise(u * 64, v * 64, 64, 9) * 0.4f);
      } else if (pattern == "white") {
        g = 1.f;
      } else {
        // The grey keeps its start value of 1, so the whole image is still filled, in white.
        known = false;
      }
      std::uint8_t* p = &out[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = p[1] = p[2] = to_byte(g);
      p[3] = 255;
    }
  }
  return known;
}

void half_size(const std::vector<std::uint8_t>& in, int size, std::vector<std::uint8_t>& out) {
  const int half = std::max(size / 2, 1);
  // `out` must not be the same vector as `in`: it is resized and written while `in` is still being
  // read.
  out.resize(static_cast<std::size_t>(half) * half * 4);
  for (int y = 0; y < half; ++y)
    for (int x = 0; x < half; ++x)
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int sx, int sy) {
          // The clamp lets a 1 × 1 image through: its one pixel is read four times.
          sx = std::min(sx, size - 1);
          sy = std::min(sy, size - 1);
          return static_cast<int>(in[(static_cast<std::size_t>(sy) * size + sx) * 4 + c]);
        };
        const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                        at(2 * x + 1, 2 * y + 1);
        // Adding 2 before dividing by 4 rounds to nearest: a sum of 2 gives 1, not 0, so repeated
        // halving does not darken the image.
        out[(static_cast<std::size_t>(y) * half + x) * 4 + c] =
            static_cast<std::uint8_t>((sum + 2) / 4);
      }
}

PatternMips build_pattern_mips(std::string_view pattern, int size) {
  PatternMips m{std::string(pattern), std::max(size, 1), {}};
  m.levels.emplace_back();
  generate_pattern(pattern, m.size, m.levels.back());
  // `s` is the size of the last level in the list. From 256 the loop adds 128, 64 and so on down
  // to 1, nine levels in all.
  for (int s = m.size; s > 1; s /= 2) {
    std::vector<std::uint8_t> next;
    // Built in a separate vector, since growing `levels` may move its elements while the last one
    // is being read.
    half_size(m.levels.back(), s, next);
    m.levels.push_back(std::move(next));
  }
  return m;
}

namespace {

// The window's, made once per process and kept by its renderer across relaunches, so nothing
// of it is game state to reset.
struct Prepared {
  int size = 0;
  // Valid until the first take collects the result into `made`; after that `made` alone holds what
  // is left.
  std::future<std::vector<PatternMips>> making;
  std::vector<PatternMips> made;
};
// Guards `prepared`, which both functions below read and change.
std::mutex prepared_mutex;
std::optional<Prepared> prepared;

}  // namespace

void prepare_patterns(int size) {
  std::lock_guard lock(prepared_mutex);
  // A set that is not fully taken blocks a new one, even for another size.
  if (prepared) return;
  prepared = Prepared{size,
                      std::async(std::launch::async,
                                 [size] {
                                   // The worker has its own copy of `size` and does not touch
                                   // `prepared`, so a taker can wait for it with the mutex held
                                   // and not deadlock.
                                   std::vector<PatternMips> all;
                                   for (std::string_view name : kProceduralPatterns)
                                     if (name != "white")
                                       all.push_back(build_pattern_mips(name, size));
                                   return all;
                                 }),
                      {}};
}

std::optional<PatternMips> take_prepared_pattern(std::string_view pattern, int size) {
  std::lock_guard lock(prepared_mutex);
  if (!prepared || prepared->size != size) return std::nullopt;
  // get() blocks until the worker is done and leaves the future invalid, so this runs once. An
  // exception thrown in the worker comes out here.
  if (prepared->making.valid()) prepared->made = prepared->making.get();
  auto& made = prepared->made;
  auto it = std::find_if(made.begin(), made.end(),
                         [&](const PatternMips& m) { return m.name == pattern; });
  if (it == made.end()) return std::nullopt;
  std::optional<PatternMips> out(std::move(*it));
  made.erase(it);
  // Taking the last pattern drops the whole set, after which prepare_patterns would start a new
  // one.
  if (made.empty()) prepared.reset();
  return out;
}

}  // namespace desktop
