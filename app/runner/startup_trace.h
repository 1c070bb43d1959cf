// Where the time to the first frame goes: with STUNTCAR_STARTUP_TRACE=1 in the environment each
// start-up stage prints "startup: STAGE MS" (milliseconds since the program's statics were
// set up) on stderr. Off, a mark costs one branch.
#pragma once

namespace runner {

/// Milliseconds since the program started (its static initialisation).
double startup_ms();
/// Prints the stage and the time so far when the trace is on.
void startup_mark(const char* stage);

}  // namespace runner
