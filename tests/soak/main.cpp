// stuntcar_soak: the soak run from the command line (`./dev soak`, and a short run in ctest).
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "tests/soak/soak_run.h"

namespace {

void usage(std::ostream& out) {
  out << "usage: stuntcar_soak [--frames N] [--seed N] [--check-every N] [--warmup N]\n"
         "                     [--rss-bound-mb MB] [--heap-bound-mb MB] [--fd-bound N]\n"
         "                     [--relaunch-mean N]\n"
         "                     [--save-dir DIR | --memory-store] [--progress-every N] "
         "[--verbose]\n";
}

// Accepts a whole, non-negative decimal number and leaves out untouched otherwise. The end pointer
// rejects empty text and trailing characters, so "12x" fails.
bool number(const char* text, long& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0) return false;
  out = v;
  return true;
}

// Takes fractions such as "1.5". The test is written as !(v >= 0) so that NaN, which compares
// false with everything, is refused along with negatives.
bool megabytes(const char* text, double& out) {
  if (text == nullptr) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= 0)) return false;
  out = v;
  return true;
}

}  // namespace

// Exit codes: 0 for a pass or --help, 1 for a failed run, 2 for a bad argument.
int main(int argc, char** argv) {
  soak::SoakOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long n = 0;
    // Reads the option's value into field and steps i past it, only on success. A missing value,
    // as when the option comes last, returns false.
    auto whole = [&](long& field) {
      if (value == nullptr || !number(value, n)) return false;
      field = n;
      ++i;
      return true;
    };
    bool ok = true;
    if (a == "--frames") {
      ok = whole(o.frames);
    } else if (a == "--seed") {
      long seed = 0;
      ok = whole(seed);
      o.seed = static_cast<std::uint64_t>(seed);
    } else if (a == "--check-every") {
      // Zero is refused because the run takes the frame number modulo this value.
      ok = whole(o.check_every) && o.check_every > 0;
    } else if (a == "--warmup") {
      ok = whole(o.warmup);
    } else if (a == "--relaunch-mean") {
      ok = whole(o.relaunch_mean);
    } else if (a == "--progress-every") {
      ok = whole(o.progress_every);
    } else if (a == "--fd-bound") {
      long bound = 0;
      ok = whole(bound);
      o.fd_bound = static_cast<int>(bound);
    } else if (a == "--rss-bound-mb") {
      ok = megabytes(value, o.rss_bound_mb);
      // Stepping past the value is harmless when parsing failed, since the !ok branch below
      // returns before the loop goes on.
      ++i;
    } else if (a == "--heap-bound-mb") {
      ok = megabytes(value, o.heap_bound_mb);
      ++i;
    } else if (a == "--save-dir") {
      ok = value != nullptr && *value != '\0';
      if (ok) o.save_dir = value;
      ++i;
    } else if (a == "--memory-store") {
      o.memory_store = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--help" || a == "-h") {
      usage(std::cout);
      return 0;
    } else {
      ok = false;
    }
    if (!ok) {
      std::cerr << "stuntcar_soak: bad argument '" << a << "'\n";
      usage(std::cerr);
      return 2;
    }
  }
  return soak::run_soak(o, std::cout);
}
