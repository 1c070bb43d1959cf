// The stuntcar command line.
#include "app/runner/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "app/runner/scenario_parser.h"
#include "game/game.h"

namespace runner {
namespace {

// Exercises the stuntcar command line at two levels. The first tests hand arguments to
// parse_command_line through parse, which puts the program name in front, and look at the filled
// CommandLine or the error text. The later ones run the game through run_command_line, with
// scripts and saves in a temp directory of their own, and judge it by exit code, captured output
// and what is left on disk. Across those runs, 0 means success, 1 a failed or refused run, and 2 a
// command line that cannot be used.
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
  // The first call stored 42 in this same object, so an empty seed shows that parsing clears what
  // an earlier call left. The headless check after the empty command line does the same for a
  // flag.
  EXPECT_FALSE(cl.seed.has_value());
  ASSERT_TRUE(parse({}, cl, err)) << err;
  EXPECT_FALSE(cl.headless);
  ASSERT_TRUE(parse({"--script", "w.scn"}, cl, err)) << err;
  ASSERT_TRUE(parse({"--help"}, cl, err)) << err;
  EXPECT_TRUE(cl.help);
  // No scale was given on this line, so this is the default, full size.
  EXPECT_FLOAT_EQ(cl.render_scale, 1.f);
  ASSERT_TRUE(parse({"--render-scale", "0.5"}, cl, err)) << err;
  EXPECT_FLOAT_EQ(cl.render_scale, 0.5f);
}

TEST(CommandLine, RejectsWhatItCannotDo) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  // The scale rows fall on both sides of the accepted range, 0.1 below 0.25 and 2 above 1, and
  // "half" is no number at all.
  const Case cases[] = {
      {{"--headless"}, "--headless needs --script FILE or --demo"},
      {{"--script"}, "--script needs a value"},
      {{"--seed", "x1"}, "--seed takes a whole number"},
      {{"--seed", "-3"}, "--seed takes a whole number"},
      {{"--demo", "--script", "a.scn"}, "cannot be used together"},
      {{"--headless", "--demo", "--fresh"}, "--fresh needs --save-dir"},
      {{"--windowed"}, "unknown option '--windowed'"},
      {{"--render-scale", "0.1"}, "--render-scale takes a number from 0.25 to 1"},
      {{"--render-scale", "2"}, "--render-scale takes a number from 0.25 to 1"},
      {{"--render-scale", "half"}, "--render-scale takes a number from 0.25 to 1"},
      {{"--render-scale"}, "--render-scale needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    CommandLine cl;
    std::string err;
    EXPECT_FALSE(parse(c.args, cl, err));
    // Looks for the text inside the message, so wording around it may change without breaking the
    // test.
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

TEST(CommandLine, RefusesEmptyNamesAndASaveFolderForTheDemo) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  // A value that is present but empty is a different error from an absent one: "--script" alone
  // needs a value, while "--script" with "" needs a file name.
  const Case cases[] = {
      {{"--headless", "--script", "a.scn", "--save-dir", ""}, "--save-dir needs a folder name"},
      {{"--headless", "--script", ""}, "--script needs a file name"},
      {{"--headless", "--demo", "--save-dir", "/tmp/s"}, "--demo runs on a save store in memory"},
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
                          "--seed N", "--render-scale F", "--verbose", "--help"})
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
    // Process id and test name together keep test programs running side by side out of each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("stuntcar-cli-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same id may have left, since old saves would change
    // the results.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Plays the text as a headless script with seed 1 and returns the exit code. Calls within one
  // test share the same saves folder, so a later call sees what an earlier one stored unless fresh
  // is true.
  int run_script(const std::string& text, bool fresh, std::string* output = nullptr) {
    const std::string script = (dir_ / "s.scn").string();
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the runner opens it.
    std::ofstream(script) << text;
    const std::string saves = (dir_ / "saves").string();
    // Holds bare pointers into script and saves, which must therefore stay alive and unchanged
    // until the run is over.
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
  // Code 2 tells an unusable command line from a failed run, and the usage text goes to stderr,
  // not stdout.
  EXPECT_EQ(run_command_line(2, bad), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("usage:"), std::string::npos);
}

/// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A variable that did not exist is removed again, because set but empty is not the same as
  // unset.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

struct RunResult {
  int code = 0;
  std::string out, err;
};

// Unlike run_script, captures both streams and adds nothing but the program name, so the caller
// decides on each option.
RunResult run_args(std::vector<const char*> args) {
  args.insert(args.begin(), "stuntcar");
  RunResult r;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  r.code = run_command_line(static_cast<int>(args.size()), args.data());
  r.err = testing::internal::GetCapturedStderr();
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

// Cuts out the text from "demo: scene" to the end of its line, or gives an empty string when there
// is none. With no newline after it, the length is so large that substr runs to the end.
std::string demo_summary(const std::string& out) {
  const auto at = out.find("demo: scene");
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

TEST_F(CommandLineRun, TheDemoNeverTouchesThePlayersSave) {
  // The player's save folder is where XDG_DATA_HOME (or HOME) says.
  const std::filesystem::path home = dir_ / "home";
  // Both variables point below home, a folder the test never creates. If it exists after a run,
  // the run has written there.
  ScopedEnv xdg("XDG_DATA_HOME", (home / "data").string());
  ScopedEnv home_env("HOME", home.string());
  std::string first;
  // The explicit demo, and the fallback of a plain start where no window can open (this test
  // program has no window front-end).
  for (const std::vector<const char*>& args :
       {std::vector<const char*>{"--headless", "--demo"}, std::vector<const char*>{},
        std::vector<const char*>{"--demo", "--seed", "3"}}) {
    const RunResult r = run_args(args);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    const std::string summary = demo_summary(r.out);
    ASSERT_FALSE(summary.empty()) << r.out;
    EXPECT_NE(summary.find("coins 5,"), std::string::npos) << summary;
    // The first run sets the measure for the others. Even the one with seed 3 must end in the same
    // summary.
    if (first.empty()) first = summary;
    EXPECT_EQ(summary, first);  // nothing carried over from the run before
    EXPECT_FALSE(std::filesystem::exists(home)) << "the demo created " << home;
  }
}

TEST_F(CommandLineRun, ScriptsThatAreNoScenarioAreRefusedNamingTheFile) {
  // Binary mode writes the bytes exactly as given, which the control byte and encoding cases rely
  // on.
  auto write = [&](const char* name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  const std::string folder = (dir_ / "scripts").string();
  std::filesystem::create_directories(folder);
  // Seven bytes over the limit: the filler alone reaches it, and "\nprint\n" follows.
  const std::string huge = write("huge.scn", std::string(kMaxScriptBytes, '#') + "\nprint\n");
  // The explicit length keeps the zero byte, at which the literal would otherwise end. 14 counts 6
  // for the first line, 5 for "run 1" and 3 control bytes.
  const std::string binary = write("binary.scn", std::string("print\nrun 1\0\x01\x02\n", 14));
  // In UTF-8 the byte 0xE9 opens a three-byte sequence, and the newline after it cannot continue
  // one.
  const std::string latin1 = write("latin1.scn", "print\nmenu caf\xe9\n");
  const std::string big_int = write("int.scn", "print\nset pref coins 99999999999\n");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {folder, folder + ": is a folder"},
      {"/dev/zero", "/dev/zero: larger than 1 MiB"},
      {huge, huge + ": larger than 1 MiB"},
      {binary, binary + ":2: not a text file (control byte 0x00)"},
      {latin1, latin1 + ":2: not UTF-8 text"},
      {big_int, big_int + ":2: '99999999999' is outside the integer range"},
      {(dir_ / "missing.scn").string(), (dir_ / "missing.scn").string() + ": cannot read"},
  };
  const std::string saves = (dir_ / "saves").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RunResult r =
        run_args({"--headless", "--script", c.path.c_str(), "--save-dir", saves.c_str()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("passed"), std::string::npos) << r.out;  // nothing ran
  }
  EXPECT_FALSE(std::filesystem::exists(saves));  // refused before the store was opened
}

TEST_F(CommandLineRun, BrokenLevelContentStopsTheGameAtStartUp) {
  // A copy of the game's content, one level of it damaged in each way.
  const std::filesystem::path content = dir_ / "content";
  std::filesystem::copy(game::content_dir(), content, std::filesystem::copy_options::recursive);
  // Set after the copy, so that content_dir() above still names the game's own content.
  ScopedEnv env("STUNTCAR_CONTENT", content.string());
  const std::filesystem::path level = content / "levels" / "checkpoint_12.json";
  std::string original;
  {
    std::ifstream in(level);
    std::ostringstream ss;
    ss << in.rdbuf();
    original = ss.str();
  }
  const std::string script = (dir_ / "s.scn").string();
  std::ofstream(script) << "expect scene 0\n";
  const std::string saves = (dir_ / "saves").string();
  const std::vector<const char*> args = {"--headless", "--script", script.c_str(), "--save-dir",
                                         saves.c_str()};
  // The intact copy has to pass first; otherwise the failures below could come from the copying
  // and not from the damage.
  ASSERT_EQ(run_args(args).code, 0);

  // Replaces the first match only. If the text is not found, it records a failure and returns the
  // level unchanged.
  auto damaged = [&](const std::string& from, const std::string& to) {
    std::string text = original;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  struct Case {
    std::optional<std::string> text;  ///< nullopt: the file is missing
    std::string error;
  };
  // The third row stays valid JSON: the new length is 1e9, far above 200, and the old number ends
  // up under "x". As the first match is replaced, the error must point at pieces[0].
  const Case cases[] = {
      {std::nullopt, "checkpoint_12.json: cannot be read"},
      {original.substr(0, original.size() / 2), "checkpoint_12.json: (document): not valid JSON"},
      {damaged("\"length\": ", "\"length\": 1e9, \"x\": "),
       "checkpoint_12.json: pieces[0].length: must be greater than 0 and at most 200 "
       "(/pieces/0/length, line "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Removed for each case, so the nullopt row finds no file and the others write a new one.
    std::filesystem::remove(level);
    if (c.text) std::ofstream(level) << *c.text;
    // Script and demo runs must both stop, since the content is checked before either begins.
    for (const std::vector<const char*>& a : {args, std::vector<const char*>{"--demo"}}) {
      const RunResult r = run_args(a);
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.err.find("stuntcar: the game's level content is broken: " + c.error),
                std::string::npos)
          << r.err;
      EXPECT_EQ(r.out.find("passed"), std::string::npos) << r.out;  // nothing ran
    }
  }
}

TEST_F(CommandLineRun, SavesPersistBetweenRunsUntilFresh) {
  // Three runs on one folder: the first stores 5, the second finds it without --fresh, and the
  // third, with --fresh, reads 0 again.
  ASSERT_EQ(run_script("set pref coins 5\n", true), 0);
  std::string out;
  EXPECT_EQ(run_script("expect pref coins 5\n", false, &out), 0) << out;
  EXPECT_EQ(run_script("expect pref coins 0\n", true, &out), 0) << out;
}

}  // namespace
}  // namespace runner
