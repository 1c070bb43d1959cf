// Runs a parsed scenario against a session, one command after another.
#pragma once

#include <ostream>
#include <string>

#include "app/runner/scenario.h"
#include "app/runner/session.h"

namespace runner {

class ScenarioRunner {
 public:
  ScenarioRunner(Session& session, std::ostream& out) : session_(session), out_(out) {}

  /// Runs every command. The first failure prints "FILE:LINE: expected ..., found ..." and
  /// stops the run; the last line is "N passed, F failed" (N = conditions checked by expect and
  /// until). Returns the exit code: 0 clean, 1 failed.
  int run(const Script& script);

  int passed() const { return passed_; }

 private:
  /// Executes one command; false with `failure` set when it failed.
  bool execute(const Command& cmd, std::string& failure);
  bool advance(long frames, std::string& failure);

  Session& session_;
  std::ostream& out_;
  int passed_ = 0;
};

}  // namespace runner
