// The stuntcar command line.
#include "app/runner/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace runner {
namespace {

bool parse(std::vector<const char*> args, CommandLine& cl, std::string& err) {
  args.insert(args.begin(), "stuntcar");
  return parse_command_line(static_cast<int>(args.size()), args.data(), cl, err);
}

TEST(CommandLine, AcceptsTheDocumentedForms) {
  CommandLine cl;
  std::string err;
  ASSERT_TRUE(
      parse({"--headless", "--script", "a.scn", "--save-dir", "/tmp/s", "--seed", "42", "--fresh"},
            cl, err))
      << err;
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.script, "a.scn");
  EXPECT_EQ(cl.save_dir, "/tmp/s");
  EXPECT_EQ(cl.seed, 42u);
  EXPECT_TRUE(cl.fresh);

  ASSERT_TRUE(parse({"--headless", "--demo"}, cl, err)) << err;
  EXPECT_TRUE(cl.demo);
  EXPECT_FALSE(cl.seed.has_value());
  ASSERT_TRUE(parse({}, cl, err)) << err;
  EXPECT_FALSE(cl.headless);
  ASSERT_TRUE(parse({"--script", "w.scn"}, cl, err)) << err;
  ASSERT_TRUE(parse({"--help"}, cl, err)) << err;
  EXPECT_TRUE(cl.help);
}

TEST(CommandLine, RejectsWhatItCannotDo) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--headless"}, "--headless needs --script FILE or --demo"},
      {{"--script"}, "--script needs a value"},
      {{"--seed", "x1"}, "--seed takes a whole number"},
      {{"--seed", "-3"}, "--seed takes a whole number"},
      {{"--demo", "--script", "a.scn"}, "cannot be used together"},
      {{"--headless", "--demo", "--fresh"}, "--fresh needs --save-dir"},
      {{"--windowed"}, "unknown option '--windowed'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    CommandLine cl;
    std::string err;
    EXPECT_FALSE(parse(c.args, cl, err));
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

TEST(CommandLine, HelpListsEveryOption) {
  std::ostringstream out;
  print_usage(out);
  for (const char* opt : {"--headless", "--script FILE", "--demo", "--save-dir DIR", "--fresh",
                          "--seed N", "--verbose", "--help"})
    EXPECT_NE(out.str().find(opt), std::string::npos) << opt;
}

}  // namespace
}  // namespace runner

namespace runner {
namespace {

/// Whole runs of the game through the command line, with scripts written to a temp directory.
class CommandLineRun : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("stuntcar-cli-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int run_script(const std::string& text, bool fresh, std::string* output = nullptr) {
    const std::string script = (dir_ / "s.scn").string();
    std::ofstream(script) << text;
    const std::string saves = (dir_ / "saves").string();
    std::vector<const char*> args = {"stuntcar",   "--headless",  "--script", script.c_str(),
                                     "--save-dir", saves.c_str(), "--seed",   "1"};
    if (fresh) args.push_back("--fresh");
    testing::internal::CaptureStdout();
    const int code = run_command_line(static_cast<int>(args.size()), args.data());
    const std::string out = testing::internal::GetCapturedStdout();
    if (output) *output = out;
    return code;
  }

  std::filesystem::path dir_;
};

TEST_F(CommandLineRun, ExitCodesAndFailureReport) {
  std::string out;
  EXPECT_EQ(run_script("expect scene 0\n", true, &out), 0);
  EXPECT_NE(out.find("1 passed, 0 failed"), std::string::npos) << out;
  EXPECT_EQ(run_script("run 0.1\n\nexpect scene 1\n", true, &out), 1);
  EXPECT_NE(out.find((dir_ / "s.scn").string() + ":3: expected scene 1, found scene 0"),
            std::string::npos)
      << out;
  EXPECT_EQ(run_script("wait 3\n", true), 1);  // rejected before it runs

  const char* bad[] = {"stuntcar", "--headless"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_command_line(2, bad), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("usage:"), std::string::npos);
}

TEST_F(CommandLineRun, SavesPersistBetweenRunsUntilFresh) {
  ASSERT_EQ(run_script("set pref coins 5\n", true), 0);
  std::string out;
  EXPECT_EQ(run_script("expect pref coins 5\n", false, &out), 0) << out;
  EXPECT_EQ(run_script("expect pref coins 0\n", true, &out), 0) << out;
}

}  // namespace
}  // namespace runner
