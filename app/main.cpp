// Entry point and the program's wiring: the level's route driver behind the scenario
// `autopilot` command, the desktop front-end (in builds that have one), then the command line.
#include "app/runner/command_line.h"
#include "app/runner/hooks.h"
#include "game/track/autopilot.h"

#ifdef STUNTCAR_DESKTOP
#include "app/desktop/desktop_frontend.h"
#endif

int main(int argc, char** argv) {
  runner::set_autopilot_hook(game::set_autopilot);
#ifdef STUNTCAR_DESKTOP
  desktop::register_frontend();
#endif
  return runner::run_command_line(argc, argv);
}
