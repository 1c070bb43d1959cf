// Entry point: the desktop front-end (in builds that have one) registers itself with the
// runner, which then handles the command line.
#include "app/runner/command_line.h"

#ifdef STUNTCAR_DESKTOP
#include "app/desktop/desktop_frontend.h"
#endif

int main(int argc, char** argv) {
#ifdef STUNTCAR_DESKTOP
  desktop::register_frontend();
#endif
  return runner::run_command_line(argc, argv);
}
