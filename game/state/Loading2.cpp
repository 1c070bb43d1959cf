/*
 * Sets the time scale to 1, ending any pause carried over.
 */
#include "game/state/Loading2.h"

#include "engine/engine.h"

void Loading2::Start() { engine().time().set_time_scale(1.f); }
