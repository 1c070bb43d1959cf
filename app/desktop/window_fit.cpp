#include "app/desktop/window_fit.h"

#include <algorithm>

namespace desktop {

glm::ivec4 fit_window(glm::ivec2 wanted, glm::ivec4 usable, WindowFrame frame) {
  const int room_w = std::max(1, usable.z - frame.left - frame.right);
  const int room_h = std::max(1, usable.w - frame.top - frame.bottom);
  int w = wanted.x, h = wanted.y;
  if (w > room_w || h > room_h) {
    // Whole pixels, the shape kept: the tighter of the two sides sets the scale.
    if (static_cast<long>(room_w) * wanted.y <= static_cast<long>(room_h) * wanted.x) {
      w = room_w;
      h = std::max(1, static_cast<int>(static_cast<long>(room_w) * wanted.y / wanted.x));
    } else {
      h = room_h;
      w = std::max(1, static_cast<int>(static_cast<long>(room_h) * wanted.x / wanted.y));
    }
  }
  // Centred with its frame: the frame's own thickness shifts the drawable area inside it.
  const int x = usable.x + (usable.z - (w + frame.left + frame.right)) / 2 + frame.left;
  const int y = usable.y + (usable.w - (h + frame.top + frame.bottom)) / 2 + frame.top;
  return {x, y, w, h};
}

}  // namespace desktop
