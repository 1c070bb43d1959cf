/*
 * Times start-up from static initialisation and prints labelled marks on stderr when the
 * environment asks for them.
 */
#include "app/runner/startup_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace runner {
namespace {

const auto kStart = std::chrono::steady_clock::now();

bool trace_on() {
  static const bool on = [] {
    // Read once, at the first mark; unset, empty or exactly "0" means off.
    const char* v = std::getenv("STUNTCAR_STARTUP_TRACE");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return on;
}

}  // namespace

double startup_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStart)
      .count();
}

void startup_mark(const char* stage) {
  if (trace_on()) std::fprintf(stderr, "startup: %s %.1f\n", stage, startup_ms());
}

}  // namespace runner
