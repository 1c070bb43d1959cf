// Reading the window back into a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

/// Reads the current read buffer (width × height, RGBA) with rows top-down.
void read_pixels_top_down(int width, int height, std::vector<std::uint8_t>& rgba);
/// Writes RGBA pixels (rows top-down) as PNG; false with `error` set on failure.
bool write_png(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgba, std::string& error);

}  // namespace desktop
