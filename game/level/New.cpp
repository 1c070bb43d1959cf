/*
 * Ties Timer's visibility to this object: hidden on enable, shown on disable.
 */
#include "game/level/New.h"

#include "game/track/level_util.h"

void New::OnEnable() { level_util::set_shown(Timer, false); }

void New::OnDisable() { level_util::set_shown(Timer, true); }
