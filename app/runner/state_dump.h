// The `print` command's dump of the running game.
#pragma once

#include <ostream>

#include "app/runner/session.h"

namespace runner {

/// Writes the scene index, the active objects under every interface root (an object with an
/// engine::Canvas) as an indented tree, the current selections and every save key as
/// `KEY = VALUE`, one a line.
void print_state(Session& session, std::ostream& out);

}  // namespace runner
