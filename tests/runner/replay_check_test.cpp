// `stuntcar --verify-replay FILE`: the option, and the proof of a replay recorded by a scenario
// run of the game (a good one, a damaged one, one whose inputs were changed).
#include "app/runner/replay_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner/command_line.h"
#include "game/replay/replay_store.h"

namespace runner {
namespace {

// Puts the program name in front, since the parser expects it at index 0 as in main. The list is
// taken by value, so the insertion does not touch the caller's.
bool parse(std::vector<const char*> args, CommandLine& cl, std::string& err) {
  args.insert(args.begin(), "stuntcar");
  return parse_command_line(static_cast<int>(args.size()), args.data(), cl, err);
}

TEST(VerifyReplayOption, IsParsedAndChecked) {
  CommandLine cl;
  std::string err;
  ASSERT_TRUE(parse({"--headless", "--verify-replay", "r.replay"}, cl, err)) << err;
  EXPECT_EQ(cl.verify_replay, "r.replay");
  ASSERT_TRUE(parse({"--verify-replay", "r.replay"}, cl, err)) << err;
  EXPECT_FALSE(parse({"--verify-replay"}, cl, err));
  EXPECT_NE(err.find("--verify-replay needs a value"), std::string::npos) << err;
  EXPECT_FALSE(parse({"--verify-replay", "r.replay", "--script", "a.scn"}, cl, err));
  EXPECT_NE(err.find("cannot be used with --script"), std::string::npos) << err;
  std::ostringstream help;
  print_usage(help);
  EXPECT_NE(help.str().find("--verify-replay FILE"), std::string::npos);
}

// Gives each test a scratch directory named after the process id, so test processes running side
// by side do not share files.
class VerifyReplayRun : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("stuntcar-verify-" + std::to_string(::getpid()));
    // A run that was killed may have left a directory under the same process id, so it is emptied
    // first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// Checkpoint level 1 by the autopilot through the command line; the path of its replay.
  std::string record_level_one() {
    const std::string script = (dir_ / "record.scn").string();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before run_command_line opens it.
    std::ofstream(script) << "set pref uiTutorialShown 1\nmenu play\nmenu select\n"
                             "menu checkpoint\nmenu level1\nuntil scene 1 within 10\n"
                             "autopilot on\nuntil pref levels 2 within 120\n";
    const std::string saves = (dir_ / "saves").string();
    const char* args[] = {"stuntcar",     "--headless", "--script",
                          script.c_str(), "--save-dir", saves.c_str(),
                          "--fresh",      "--seed",     "1"};
    // Holds back what the scenario prints. The matching GetCapturedStdout is needed even though
    // its text is dropped, because it restores stdout.
    testing::internal::CaptureStdout();
    const int code = run_command_line(9, args);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    return (dir_ / "saves" / "replays" / "0_1.replay").string();
  }

  int verify(const std::string& path, std::string& out, std::string& err) {
    std::ostringstream o, e;
    const int code = verify_replay_file(path, false, o, e);
    out = o.str();
    err = e.str();
    return code;
  }

  std::filesystem::path dir_;
};

TEST_F(VerifyReplayRun, ProvesAGoodReplayAndRefusesOrRejectsTheRest) {
  const std::string path = record_level_one();
  std::string out, err;
  ASSERT_EQ(verify(path, out, err), 0) << err;
  // The time agrees with the step count: the last case below removes 30 steps and is left with
  // 1406, so the finish was at step 1436, and 1436 / 60 = 23.933.
  EXPECT_EQ(out, "finish 23.933\n");
  EXPECT_EQ(err, "");

  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(replay::read_file(path, bytes, error)) << error;
  replay::Replay r;
  ASSERT_TRUE(replay::decode(bytes, r, error)) << error;

  // Each case builds its file from the good replay when called, working on a copy so that the
  // cases do not affect each other.
  struct Case {
    const char* name;
    std::function<std::vector<std::uint8_t>()> file;
    const char* error;
  };
  const Case cases[] = {
      {"damaged",
       [&] {
         auto b = bytes;
         // Flips a single bit and keeps the length, so only the checksum can reveal the change.
         b[b.size() / 2] ^= 0x08;
         return b;
       },
       "refused: the replay file is damaged (checksum mismatch)"},
      {"another build",
       [&] {
         replay::Replay other = r;
         other.build = "0badc0d";
         // Encoding again gives the changed replay a matching checksum, so the refusal comes from
         // the build name and not from damage.
         return replay::encode(other);
       },
       "refused: the replay was recorded by build 0badc0d"},
      {"inputs that drive off the track",
       [&] {
         replay::Replay other = r;
         // The file stays well formed and of the same build, so the change shows up only when the
         // inputs are driven again.
         for (auto& in : other.segments[0].inputs) in.throttle *= 0.5f;
         return replay::encode(other);
       },
       "does not verify: the level was left at step "},
      {"a finish claimed too early",
       [&] {
         replay::Replay other = r;
         other.segments[0].inputs.resize(other.segments[0].inputs.size() - 30);
         // Inputs and end step shrink together, from 1436 to 1406, so the file agrees with itself
         // and only the missing finish gives it away.
         other.segments[0].end_step -= 30;
         return replay::encode(other);
       },
       "does not verify: the finish came at no step, the recording has it at step 1406"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bad = (dir_ / "bad.replay").string();
    const std::vector<std::uint8_t> b = c.file();
    std::ofstream(bad, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    EXPECT_EQ(verify(bad, out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    // The first newline must be the last character, which means exactly one line. An empty text
    // would also pass, as both sides become npos; the search above rules that out.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
  }
}

}  // namespace
}  // namespace runner
