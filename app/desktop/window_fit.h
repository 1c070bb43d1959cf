// Where the window goes on the screen it opens on: its wanted size where that fits the screen's
// usable area (taskbars and docks left out, the window frame counted), else as large as fits
// with the same shape; centred in that area.
#pragma once

#include <glm/glm.hpp>

namespace desktop {

/// Frame thickness around the drawable area, in screen pixels.
struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

/// The drawable area's rectangle (x, y, width, height; y down, screen pixels) for a window of
/// `wanted` pixels on a display whose usable area is `usable` (x, y, width, height).
glm::ivec4 fit_window(glm::ivec2 wanted, glm::ivec4 usable, WindowFrame frame = {});

}  // namespace desktop
