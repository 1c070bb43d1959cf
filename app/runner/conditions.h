// Evaluates scenario conditions against the running game.
#pragma once

#include <string>

#include "app/runner/scenario.h"
#include "app/runner/session.h"

namespace runner {

struct Evaluation {
  bool holds = false;
  /// The condition could not be evaluated (no such object, no button, unknown name); `found`
  /// says why. `until` keeps waiting on these, `expect` fails at once.
  bool unresolved = false;
  std::string found;  ///< what was found, for the failure message
};

Evaluation evaluate(const Condition& cond, Session& session);

}  // namespace runner
