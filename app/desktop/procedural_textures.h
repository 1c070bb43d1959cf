// The built-in texture patterns, generated at start-up as RGBA8 pixels (rows bottom-up).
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

}  // namespace desktop
