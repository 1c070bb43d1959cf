// The save store opened on a database file made of arbitrary bytes: open, read every key, write
// one, close, then open again. Whatever the file held, the store must open, every key must read
// as listed, and a session that logged no error must find its write after the reopen.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "engine/save_store.h"
#include "engine/services.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

void empty_dir(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = fuzz::temp_dir("store");
  empty_dir(dir);
  const std::string path = dir + "/prefs.db";
  fuzz::write_file(path, data, size);

  int errors = 0;
  engine::Log log;
  log.set_listener([&errors](const engine::Log::Line& line) {
    if (line.level == engine::LogLevel::Error) ++errors;
  });
  {
    auto store = engine::SqliteSaveStore::open(path, &log);
    if (!store) fuzz::finding("open gave no store");
    for (const auto& [key, value] : store->all()) {
      if (!store->has_key(key)) fuzz::finding("a listed key is not there");
      if (const int* i = std::get_if<int>(&value)) {
        if (store->get_int(key, ~*i) != *i) fuzz::finding("an integer key reads another value");
      } else if (store->get_string(key) != std::get<std::string>(value)) {
        fuzz::finding("a string key reads another value");
      }
    }
    store->set_int("fuzz", 7);
  }
  // A session that logged no error kept everything it wrote.
  const bool quiet = errors == 0;
  auto again = engine::SqliteSaveStore::open(path, &log);
  if (!again) fuzz::finding("the reopen gave no store");
  if (quiet && again->get_int("fuzz") != 7)
    fuzz::finding("a write that logged no error is missing after a reopen");
  return 0;
}
