// Shared by the fuzz targets: a finding with its reason, and a folder of the fuzzer's own for
// the targets that read from disk (removed at exit). The folder is memory-backed where there is
// /dev/shm: SQLite's syncs cost nothing there, so the store target runs many times faster, and
// the files behave the same.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

/// A broken promise: says which, then aborts so that libFuzzer keeps the input.
[[noreturn]] inline void finding(const char* what) {
  std::fprintf(stderr, "FINDING: %s\n", what);
  std::abort();
}

inline const std::string& temp_dir(const char* name) {
  struct Dir {
    std::string path;
    explicit Dir(const char* name) {
      const char* tmp = std::getenv("TMPDIR");
      std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp ? tmp : "/tmp");
      path = base + "/stuntcar-fuzz-" + name + "-XXXXXX";
      if (mkdtemp(path.data()) == nullptr) std::abort();
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Dir dir(name);
  return dir.path;
}

/// Writes the input as the whole file.
inline void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace fuzz
