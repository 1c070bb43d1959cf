/*
 * Stores linked shader programs on disk and loads them back, checking that a stored binary returns
 * unchanged and that a lookup with any other key finds nothing. Each test works in a temporary
 * folder of its own, and every access goes through a newly built cache object, so data can pass
 * from store to load only through the file. The damage cases edit that file between the two calls,
 * expect the load to fail, then store and load once more.
 */
#include "app/desktop/program_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class ProgramCacheTest : public ::testing::Test {
 protected:
  // The process id and test name keep parallel runs apart, and the removal clears leftovers from
  // an earlier process with the same id. The folder is not created here, so the first store has to
  // make it.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("stuntcar_program_cache_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The 300 bytes wrap past 255 (i = 37 gives 259, kept as 3), so the data includes zeros and high
  // bytes that a text-mode write or a string-based copy could spoil.
  static desktop::ProgramCache::Binary binary() {
    desktop::ProgramCache::Binary b;
    b.format = 0x8741;
    for (int i = 0; i < 300; ++i) b.data.push_back(static_cast<std::uint8_t>(i * 7));
    return b;
  }
  // Uses the default driver and the same sources as the damage test, so the path names the very
  // file its store wrote.
  std::string file() const { return cache().path_for(false, "vs", "fs"); }
  desktop::ProgramCache cache(const std::string& driver = "driver 1") const {
    return desktop::ProgramCache(dir_.string(), driver);
  }

  fs::path dir_;
};

TEST_F(ProgramCacheTest, StoredBinaryComesBackWholeAndNoTemporaryFileStays) {
  ASSERT_TRUE(cache().store(false, "vs", "fs", binary()));
  const auto back = cache().load(false, "vs", "fs");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->format, binary().format);
  EXPECT_EQ(back->data, binary().data);
  // Counts the entries left in the folder: the finished file and nothing beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ProgramCacheTest, AnotherDriverDialectOrSourceFindsNothing) {
  ASSERT_TRUE(cache().store(false, "vs", "fs", binary()));
  EXPECT_FALSE(cache("driver 2").load(false, "vs", "fs"));
  EXPECT_FALSE(cache().load(true, "vs", "fs"));
  EXPECT_FALSE(cache().load(false, "vs", "fs2"));
  // Both pairs join to "vsfs", so the key has to keep the boundary between the two sources.
  EXPECT_FALSE(cache().load(false, "v", "sfs"));  // the same text split differently
}

TEST_F(ProgramCacheTest, WithoutAFolderNothingIsKept) {
  const desktop::ProgramCache none;
  EXPECT_FALSE(none.enabled());
  EXPECT_FALSE(none.store(false, "vs", "fs", binary()));
  EXPECT_FALSE(none.load(false, "vs", "fs"));
}

// The label doubles as the test's name suffix, and the function edits the whole file image in
// place.
struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;  // on the file's bytes
};

class ProgramCacheDamageTest : public ProgramCacheTest,
                               public ::testing::WithParamInterface<Damage> {};

// A damaged file is never handed to the driver, and the next store replaces it.
TEST_P(ProgramCacheDamageTest, IsIgnoredAndRewritten) {
  ASSERT_TRUE(cache().store(false, "vs", "fs", binary()));
  std::string bytes;
  {
    std::ifstream in(file(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  GetParam().apply(bytes);
  {
    std::ofstream out(file(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  EXPECT_FALSE(cache().load(false, "vs", "fs"));
  ASSERT_TRUE(cache().store(false, "vs", "fs", binary()));
  const auto back = cache().load(false, "vs", "fs");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->data, binary().data);
}

// The cases change the length, the leading fields or the content. The flipped byte leaves the
// length as it was, so a size check alone would miss it.
INSTANTIATE_TEST_SUITE_P(
    Damages, ProgramCacheDamageTest,
    ::testing::Values(Damage{"empty", [](std::string& b) { b.clear(); }},
                      Damage{"header cut", [](std::string& b) { b.resize(10); }},
                      Damage{"binary cut", [](std::string& b) { b.pop_back(); }},
                      Damage{"bytes added", [](std::string& b) { b += "xyz"; }},
                      Damage{"byte flipped", [](std::string& b) { b[b.size() / 2] ^= 0x20; }},
                      Damage{"magic", [](std::string& b) { b[0] = 'X'; }},
                      Damage{"version", [](std::string& b) { b[4] = 99; }}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "header cut"
      // becomes "header_cut".
      std::string n = info.param.what;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

}  // namespace
