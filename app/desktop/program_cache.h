// Linked GL programs kept on disk between starts. Compiling is the costly part of a program on
// software GL (the first compile of a process alone takes about 11 ms); loading the driver's
// binary of the linked program takes under one.
//
// One file per program, named by a hash of the driver's identity, the shader dialect and both
// sources, so a new driver or a changed shader never meets an old binary. A file is a header
// (magic, version, the binary's format, length and checksum) and the binary. It is written to
// a temporary name and renamed, so a reader sees a whole file or none; a damaged or foreign
// file is ignored, and replaced when the program has been linked again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

class ProgramCache {
 public:
  struct Binary {
    std::uint32_t format = 0;  ///< the driver's binary format (glGetProgramBinary)
    std::vector<std::uint8_t> data;
  };

  /// No folder: nothing is kept.
  ProgramCache() = default;
  ProgramCache(std::string dir, std::string driver);

  /// $STUNTCAR_PROGRAM_CACHE when set ("" or "0" for no cache), else
  /// $XDG_CACHE_HOME/stuntcar/programs, else ~/.cache/stuntcar/programs; "" without a home.
  static std::string default_dir();

  bool enabled() const { return !dir_.empty(); }
  /// The file of the program with these sources.
  std::string path_for(bool gles, std::string_view vs, std::string_view fs) const;
  /// The stored binary; nothing when there is none, or it is damaged or not whole.
  std::optional<Binary> load(bool gles, std::string_view vs, std::string_view fs) const;
  /// Writes the binary (creating the folder); false when it cannot.
  bool store(bool gles, std::string_view vs, std::string_view fs, const Binary& binary) const;

 private:
  std::string dir_;
  std::string driver_;
};

}  // namespace desktop
