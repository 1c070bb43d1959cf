// The built-in texture patterns as RGBA8 pixels (rows bottom-up), with their mipmaps: made on a
// worker thread while the window opens, or when a material first uses one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

/// The pattern names every material may use.
inline constexpr std::string_view kProceduralPatterns[] = {"checker", "asphalt", "stripes",
                                                           "grid",    "noise",   "white"};

/// The size the renderer makes its pattern textures at.
inline constexpr int kPatternSize = 256;

/// Fills `out` with size × size RGBA8 pixels of the pattern; an unknown name gives "white" and
/// returns false.
bool generate_pattern(std::string_view pattern, int size, std::vector<std::uint8_t>& out);

/// The next mipmap level of a size × size RGBA8 image (size a power of two above 1): each pixel
/// the mean of the 2 × 2 it covers, rounded. On the CPU, because a software GL driver compiles
/// shaders to build mipmaps, which costs more than the pattern itself.
void half_size(const std::vector<std::uint8_t>& in, int size, std::vector<std::uint8_t>& out);

/// A pattern with every mipmap level, from size × size down to 1 × 1.
struct PatternMips {
  std::string name;
  int size = 0;
  std::vector<std::vector<std::uint8_t>> levels;
};

/// The pattern and its mipmaps (generate_pattern, then half_size down to one pixel).
PatternMips build_pattern_mips(std::string_view pattern, int size);

/// Starts making every pattern but "white" at `size` on a worker thread; once per process (a
/// second call does nothing while some are still to be taken).
void prepare_patterns(int size);

/// The prepared pattern of that name and size, waiting for the worker if it is not done yet;
/// each is handed out once. Nothing when none was prepared (the caller builds it then).
std::optional<PatternMips> take_prepared_pattern(std::string_view pattern, int size);

}  // namespace desktop
