// Helpers of the save store tests: a temporary folder per test and small file utilities.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/services.h"

namespace store_test {

namespace fs = std::filesystem;

/// A fresh directory per test (and process), removed afterwards.
class TempDir {
 public:
  // Must run inside a test, since the name comes from the running one. The process id keeps
  // parallel runs apart.
  TempDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Names of parameterized tests contain slashes, which would create nested folders.
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / ("stuntcar-" + name + "-" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~TempDir() {
    // A destructor must not throw, so a failed removal is ignored.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

// Counts Error lines and leaves Info lines out.
inline std::size_t error_lines(const engine::Log& log) {
  std::size_t n = 0;
  for (const auto& l : log.lines())
    if (l.level == engine::LogLevel::Error) ++n;
  return n;
}

// A missing file reads as an empty string, the same as an empty one.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content; the stream is closed on return, so the bytes can be read back at
// once.
inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace store_test
