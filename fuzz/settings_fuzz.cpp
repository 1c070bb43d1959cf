// content/settings.json from arbitrary bytes, read by the real loader from a content folder of
// its own. A std::runtime_error naming the field is the answer to bad content; anything else
// escaping, or any sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/state/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = fuzz::temp_dir("settings");
  fuzz::write_file(dir + "/settings.json", data, size);
  try {
    game::load_settings(dir);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
