/*
 * Saves linked GL program binaries to disk and hands them back only if they pass each check. Both
 * load and store get the file name from path_for, so they must be given the same dialect and
 * sources to meet. A failed check in load gives no binary, and a failed write in store gives
 * false, so the caller can go on without the cache. The object itself holds just the folder and
 * the driver's identity, and an empty folder turns both calls into early returns.
 */
#include "app/desktop/program_cache.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace desktop {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'S', 'C', 'P', 'B'};
// Must change with the layout of Header or of the data after it, as load rejects files with
// another number.
constexpr std::uint32_t kVersion = 1;

// Goes to disk as raw memory in the machine's byte order. The four 4-byte fields put the 8-byte
// ones at offset 16, so there is no padding and the header is 32 bytes.
struct Header {
  char magic[4];
  std::uint32_t version;
  std::uint32_t format;
  std::uint32_t reserved;
  std::uint64_t size;
  std::uint64_t checksum;
};

// 64-bit FNV-1a: names and checks files, it is not a defence against anyone.
std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t size) {
  // Takes the running hash and returns the new one, so calls can be chained over several pieces;
  // the product is meant to wrap at 64 bits.
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}
constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ull;

std::uint64_t fnv_text(std::uint64_t h, std::string_view s) {
  h = fnv(h, s.data(), s.size());
  const std::uint64_t n = s.size();  // lengths too: "ab"+"c" is not "a"+"bc"
  return fnv(h, &n, sizeof n);
}

}  // namespace

ProgramCache::ProgramCache(std::string dir, std::string driver)
    : dir_(std::move(dir)), driver_(std::move(driver)) {}

std::string ProgramCache::default_dir() {
  // A variable that is set but empty is not null, so it returns "" here and turns the cache off
  // instead of falling through to the home folders.
  if (const char* own = std::getenv("STUNTCAR_PROGRAM_CACHE"))
    return std::strcmp(own, "0") == 0 ? std::string() : std::string(own);
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return (fs::path(xdg) / "stuntcar" / "programs").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".cache" / "stuntcar" / "programs").string();
  return {};
}

std::string ProgramCache::path_for(bool gles, std::string_view vs, std::string_view fs) const {
  std::uint64_t h = fnv_text(kFnvStart, driver_);
  h = fnv_text(h, gles ? "es" : "core");
  h = fnv_text(fnv_text(h, vs), fs);
  // 16 hex digits, ".bin" and the terminator take 21 bytes.
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(h));
  // Before :: only namespaces and types are looked up, so this `fs` is the filesystem namespace
  // despite the parameter of that name.
  return (fs::path(dir_) / name).string();
}

std::optional<ProgramCache::Binary> ProgramCache::load(bool gles, std::string_view vs,
                                                       std::string_view fs) const {
  if (!enabled()) return std::nullopt;
  std::ifstream in(path_for(gles, vs, fs), std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // The file was opened at its end, so the position is its length; a failed tellg gives -1 and is
  // caught by the size test below.
  const std::streamoff total = in.tellg();
  Header h;
  if (total < static_cast<std::streamoff>(sizeof h)) return std::nullopt;
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
  // The length must match exactly, which rejects cut and overlong files and also bounds the resize
  // below by the real file size.
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion || h.size == 0 ||
      h.size != static_cast<std::uint64_t>(total) - sizeof h)
    return std::nullopt;
  Binary b;
  b.format = h.format;
  b.data.resize(static_cast<std::size_t>(h.size));
  if (!in.read(reinterpret_cast<char*>(b.data.data()), static_cast<std::streamsize>(h.size)))
    return std::nullopt;
  if (fnv(kFnvStart, b.data.data(), b.data.size()) != h.checksum) return std::nullopt;
  return b;
}

bool ProgramCache::store(bool gles, std::string_view vs, std::string_view fs,
                         const Binary& binary) const {
  if (!enabled() || binary.data.empty()) return false;
  std::error_code ec;
  // The error is not tested here: without the folder the temporary file cannot be opened, and the
  // flush below reports that.
  fs::create_directories(dir_, ec);
  const std::string path = path_for(gles, vs, fs);
  // The process id keeps two running copies out of each other's temporary file, and the shared
  // folder keeps the rename within one file system.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kVersion;
  h.format = binary.format;
  h.size = binary.data.size();
  h.checksum = fnv(kFnvStart, binary.data.data(), binary.data.size());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(binary.data.data()),
              static_cast<std::streamsize>(binary.data.size()));
    // Stream errors stick, so this one test covers the open, both writes and the flush.
    if (!out.flush()) {
      out.close();
      fs::remove(temp, ec);
      return false;
    }
  }
  // Comes after the block so that the stream is closed and the file complete before it gets its
  // final name.
  fs::rename(temp, path, ec);
  if (!ec) return true;
  fs::remove(temp, ec);
  return false;
}

}  // namespace desktop
