/*
 * Fills the shared table of GL function pointers by asking SDL for each name, giving up at the
 * first required one that is absent.
 */
#include "app/desktop/gl_api.h"

#include <SDL2/SDL.h>

namespace desktop {

GlApi gl;

bool load_gl(const char** missing) {
// Viewport is looked up as "glViewport"; on failure, pointers from earlier rows stay set.
#define DESKTOP_GL_LOAD(type, name)                                    \
  gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!gl.name) {                                                      \
    if (missing) *missing = "gl" #name;                                \
    return false;                                                      \
  }
  DESKTOP_GL_FUNCTIONS(DESKTOP_GL_LOAD)
#undef DESKTOP_GL_LOAD
#define DESKTOP_GL_LOAD_OPTIONAL(type, name) \
  gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));
  DESKTOP_GL_OPTIONAL_FUNCTIONS(DESKTOP_GL_LOAD_OPTIONAL)
#undef DESKTOP_GL_LOAD_OPTIONAL
  return true;
}

}  // namespace desktop
