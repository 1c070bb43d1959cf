/*
 * Captures the rendered frame and saves it as a PNG. The two functions share one layout, tightly
 * packed RGBA rows from the top down, so the buffer filled by the first can go straight to the
 * second with the same width and height.
 */
#include "app/desktop/screenshot.h"

#include <stb_image_write.h>

#include <cstring>

#include "app/desktop/gl_api.h"

namespace desktop {

void read_pixels_top_down(int width, int height, std::vector<std::uint8_t>& rgba) {
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  rgba.resize(row * height);
  // Rows must follow each other without padding, as the buffer is sized and indexed by `row`.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run bottom-up; PNG rows top-down.
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from the outside in; with height 5, rows 0 and 4 then 1 and 3 change places and row
  // 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = &rgba[y * row];
    std::uint8_t* b = &rgba[(height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
}

bool write_png(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgba, std::string& error) {
  // The encoder gets a bare pointer, so a buffer too short for the stated size has to be stopped
  // here.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
    error = "no frame to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace desktop
