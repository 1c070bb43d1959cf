// Scenario files from arbitrary bytes. The command line parses a script before its error
// handler is set up, so the parser must answer every input with true or "FILE:LINE: message":
// any exception, or any sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/runner/scenario_parser.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  runner::Script script;
  std::string error;
  const bool ok = runner::parse_script(text, "fuzz.scn", script, error);
  // A refusal names the file and the line.
  if (!ok && error.rfind("fuzz.scn:", 0) != 0)
    fuzz::finding("a refused script's error does not start with FILE:LINE");
  return 0;
}
