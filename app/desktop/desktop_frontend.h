// The desktop game window: registers the SDL2 + OpenGL front-end with the runner.
#pragma once

namespace desktop {

/// Makes `stuntcar` open a window (when a display is there) instead of running headless.
void register_frontend();

}  // namespace desktop
