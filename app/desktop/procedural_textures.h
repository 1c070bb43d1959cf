// The built-in texture patterns as RGBA8 pixels (rows bottom-up), generated when a material
// first uses one, with their mipmaps.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace desktop {

/// The pattern names every material may use.
inline constexpr std::string_view kProceduralPatterns[] = {"checker", "asphalt", "stripes",
                                                           "grid",    "noise",   "white"};

/// Fills `out` with size × size RGBA8 pixels of the pattern; an unknown name gives "white" and
/// returns false.
bool generate_pattern(std::string_view pattern, int size, std::vector<std::uint8_t>& out);

/// The next mipmap level of a size × size RGBA8 image (size a power of two above 1): each pixel
/// the mean of the 2 × 2 it covers, rounded. On the CPU, because a software GL driver compiles
/// shaders to build mipmaps, which costs more than the pattern itself.
void half_size(const std::vector<std::uint8_t>& in, int size, std::vector<std::uint8_t>& out);

}  // namespace desktop
