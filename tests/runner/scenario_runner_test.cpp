// Scenario commands run against the fixture game: what each command does to the engine, the
// save store and the process, and how failures are reported.
#include "app/runner/scenario_runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/runner/hooks.h"
#include "app/runner/scenario_parser.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/render_backend.h"
#include "engine/services.h"
#include "tests/runner/fixture_game.h"

namespace runner {
namespace {

// Runs scripts against a launched headless session. The session lives for the whole test, so
// several run() calls continue from the same scene, store and log, even after one of them failed.
// The store is declared first and outlives the session, and tests read it directly to see what was
// saved.
class ScenarioTest : public testing::Test {
 protected:
  void SetUp() override {
    // Has to come before launch(), which installs the fixture and so brings the install count to
    // 1.
    fixture::reset();
    set_autopilot_hook(nullptr);
    SessionOptions opts;
    opts.seed = 1;
    session_ = std::make_unique<Session>(fixture::binding(), store_, opts);
    session_->launch();
  }
  void TearDown() override {
    session_.reset();
    // The hook is global and would otherwise stay set for the next test.
    set_autopilot_hook(nullptr);
  }

  /// Runs `text` as script "s.scn"; returns the exit code, output in out_.
  int run(const std::string& text) {
    Script script;
    std::string err;
    EXPECT_TRUE(parse_script(text, "s.scn", script, err)) << err;
    // Clears the output of the previous run, so a test searches only what the latest script
    // printed.
    out_.str("");
    ScenarioRunner runner(*session_, out_);
    return runner.run(script);
  }
  // The final newline is removed first, because rfind would otherwise find it and return an empty
  // string. With a single line rfind gives npos, and npos + 1 wraps to 0, which returns the whole
  // text.
  std::string last_line() const {
    std::string s = out_.str();
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s.substr(s.rfind('\n') + 1);
  }

  engine::MemorySaveStore store_;
  std::unique_ptr<Session> session_;
  std::ostringstream out_;
};

// An until that comes true counts like an expect, so three expects and one until make 4 passed.
TEST_F(ScenarioTest, CleanRunCountsExpectationsInTheLastLine) {
  EXPECT_EQ(run("expect scene 0\n"
                "expect active Menu/Play\n"
                "expect inactive Menu/Hidden\n"
                "until text Title \"Stunt\" within 1\n"),
            0)
      << out_.str();
  EXPECT_EQ(last_line(), "4 passed, 0 failed");
}

TEST_F(ScenarioTest, FailureNamesFileLineExpectedAndFoundAndStops) {
  EXPECT_EQ(run("expect scene 0\n"
                "\n"
                "expect text Sign \"Lap 2\"\n"
                "set pref after 1\n"),
            1);
  EXPECT_NE(out_.str().find("s.scn:3: expected text Sign \"Lap 2\", found text \"Lap 1\""),
            std::string::npos)
      << out_.str();
  EXPECT_EQ(last_line(), "1 passed, 1 failed");
  EXPECT_FALSE(store_.has_key("after"));
}

TEST_F(ScenarioTest, TimeAdvancesInFramesOfOneSixtieth) {
  engine::Engine& e = session_->engine();
  const auto f0 = e.time().frame_count();
  ASSERT_EQ(run("frames 3\nrun 0.5\n"), 0) << out_.str();
  // Three frames plus 0.5 s * 60 = 30 frames make 33.
  EXPECT_EQ(e.time().frame_count() - f0, 33u);
  EXPECT_NEAR(e.time().unscaled_time(), 33.0 / 60.0, 1e-4);
}

TEST_F(ScenarioTest, UntilWaitsForSceneLoadsAndTimesOut) {
  // "menu go" only asks for the load, which needs a frame to happen. The until supplies the frames
  // and stops once scene 1 is active.
  ASSERT_EQ(run("menu go\nuntil scene 1 within 1\nexpect active Level\n"), 0) << out_.str();
  // Title went away with scene 0, so the wait runs out. The message ends with the reason the
  // condition was still false, here a path without a match.
  EXPECT_EQ(run("until active Title within 0.25\n"), 1);
  EXPECT_NE(out_.str().find("s.scn:1: expected active Title within 0.25 s, found 'Title' "
                            "matches no object"),
            std::string::npos)
      << out_.str();
  EXPECT_EQ(session_->engine().active_scene_index(), 1);
}

TEST_F(ScenarioTest, ClickRunsTheButtonOnlyWhenActiveAndInteractable) {
  // Reaches the same button by name and by position, so the pref ends at 2.
  ASSERT_EQ(run("click Menu/Play\nclick Menu/#1\nexpect pref clicks 2\nexpect log \"clicked\"\n"),
            0)
      << out_.str();
  struct Case {
    const char* path;
    const char* found;
  };
  // An inactive object, a disabled button, a disabled group, a missing button and an ambiguous
  // path each get their own message, so a failed click can be understood from the output alone.
  const Case cases[] = {
      {"Menu/Hidden", "expected 'Menu/Hidden' active, found inactive"},
      {"Locked", "expected 'Locked' interactable, found not interactable"},
      {"Inner", "expected 'Inner' interactable, found not interactable"},  // its group says no
      {"Sign", "expected a button on 'Sign', found none"},
      {"Play", "matches 2 objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(run(std::string("click ") + c.path + "\n"), 1);
    EXPECT_NE(out_.str().find(c.found), std::string::npos) << out_.str();
  }
  // The ambiguous path "Play" includes the counting button, so an unchanged 2 shows that the click
  // was refused and not sent to the first match.
  EXPECT_EQ(store_.get_int("clicks"), 2);
}

TEST_F(ScenarioTest, InteractableConditions) {
  EXPECT_EQ(run("expect interactable Menu/Play\nexpect not-interactable Locked\n"
                "expect not-interactable Inner\n"),
            0)
      << out_.str();
  // An object without a button fails the condition with its own message and is not reported as
  // merely not interactable.
  EXPECT_EQ(run("expect interactable Title\n"), 1);
  EXPECT_NE(out_.str().find("'Title' has no button"), std::string::npos) << out_.str();
}

TEST_F(ScenarioTest, PrefsAreWrittenAsIntOrStringAndCompared) {
  // Numbers are compared by value, so 450 equals 450.0. A key that was never written equals 0 and
  // the empty string, which lets a script test for the untouched state.
  ASSERT_EQ(run("set pref coins 450\nset pref when \"12/23/2026 10:00:00\"\n"
                "expect pref coins 450.0\nexpect pref when \"12/23/2026 10:00:00\"\n"
                "expect pref never 0\nexpect pref never_text \"\"\n"),
            0)
      << out_.str();
  EXPECT_EQ(store_.get_int("coins"), 450);
  EXPECT_EQ(store_.get_string("when"), "12/23/2026 10:00:00");
  EXPECT_EQ(run("expect pref coins 451\n"), 1);
  EXPECT_NE(out_.str().find("found pref coins 450"), std::string::npos) << out_.str();
  // Against a value other than 0 or empty text, the message says that the key was never written
  // instead of showing a default.
  EXPECT_EQ(run("expect pref missing 3\n"), 1);
  EXPECT_NE(out_.str().find("found pref missing never written"), std::string::npos);
}

// Separates what a relaunch clears from what it keeps. The scene and levelNo start over, while the
// pref, the log and the counts of analytics, ads and opened URLs carry on. The frame after the
// relaunch gives the new Recorder a chance to run Start, which sends the second "boot". URL
// conditions match part of the address, so the shorter text also finds the one that was opened.
TEST_F(ScenarioTest, RelaunchKeepsTheStoreAndCountsAcrossProcesses) {
  ASSERT_EQ(run("click Menu/Play\n"
                "menu \"level 4\"\n"
                "frames 2\n"
                "expect var levelNo 4\n"
                "relaunch\n"
                "expect scene 0\n"
                "expect var levelNo 0\n"
                "expect pref clicks 1\n"
                "frames 1\n"
                "expect log \"clicked\"\n"
                "expect analytics \"boot\" 2\n"
                "expect ads init 2\n"
                "expect url \"example.com/clicked\" 1\n"
                "expect url \"example.com\" 1\n"
                "expect url \"elsewhere\" 0\n"
                "expect no-log \"never written\"\n"),
            0)
      << out_.str();
  EXPECT_EQ(fixture::record().process_resets, 1);
  // One install comes from SetUp's launch and one from the relaunch.
  EXPECT_EQ(fixture::record().installs, 2);
}

TEST_F(ScenarioTest, LogConditionsSeeOnlyThisScenariosLines) {
  ASSERT_EQ(run("frames 1\nexpect log \"menu started\"\nexpect no-log \"clicked\"\n"), 0)
      << out_.str();
  // This script steps no frame, so the line it finds was logged during the first run: log
  // conditions reach back to earlier scripts in the same session.
  EXPECT_EQ(run("expect no-log \"menu started\"\n"), 1);
  EXPECT_NE(out_.str().find("found log line \"menu started\""), std::string::npos);
}

// The session keeps a limited number of lines, yet a log condition must still know whether a text
// has ever appeared. This works only for texts registered before the line arrives, which is why
// track_log_texts comes first.
TEST_F(ScenarioTest, LogConditionsStillSeeLinesTheSessionNoLongerKeeps) {
  session_->track_log_texts({"needle"});
  session_->add_log_line("an early needle line");
  const std::uint64_t before = session_->log_line_count();
  // Adds five more lines than are kept. That pushes out the needle and fillers 0 to 4, so "filler
  // 5" becomes the oldest line, while log_line_count still counts each line added.
  for (std::size_t i = 0; i < Session::kKeptLogLines + 5; ++i)
    session_->add_log_line("filler " + std::to_string(i));
  EXPECT_EQ(session_->log_lines().size(), Session::kKeptLogLines);
  EXPECT_EQ(session_->log_line_count(), before + Session::kKeptLogLines + 5);
  EXPECT_EQ(session_->log_lines().front(), "filler 5");

  EXPECT_EQ(run("expect log \"needle\"\n"), 0) << out_.str();
  // The dropped line is quoted in full, so the session saves the first match itself and not just
  // the fact that there was one.
  EXPECT_EQ(run("expect no-log \"needle\"\n"), 1);
  EXPECT_NE(out_.str().find("found log line \"an early needle line\""), std::string::npos)
      << out_.str();
}

TEST_F(ScenarioTest, BackKeyIsHeldForExactlyOneFrame) {
  ASSERT_EQ(run("frames 2\nkey back\nframes 2\n"), 0) << out_.str();
  // Five entries for 2 + 1 + 2 frames: "key back" steps one frame by itself, and the key is up
  // again in the next.
  EXPECT_EQ(fixture::record().back_key_per_frame,
            (std::vector<bool>{false, false, true, false, false}));
}

TEST_F(ScenarioTest, InputIsHeldUntilChangedAndDroppedByRelaunch) {
  ASSERT_EQ(run("input throttle 1\ninput steer -0.5\nframes 5\ninput nitro 1\n"), 0);
  // A reference into the shared record, so the later checks see each change without fetching it
  // again.
  const vehicle::DriverInput& in = fixture::record().input;
  EXPECT_FLOAT_EQ(in.throttle, 1.f);
  EXPECT_FLOAT_EQ(in.steer, -0.5f);
  EXPECT_TRUE(in.nitro);
  ASSERT_EQ(run("input throttle 0.25\n"), 0);
  EXPECT_FLOAT_EQ(in.throttle, 0.25f);
  // Each input command sets one channel and leaves the others as they were.
  EXPECT_FLOAT_EQ(in.steer, -0.5f);
  ASSERT_EQ(run("relaunch\n"), 0);
  // The fixture's own process reset does not touch the input, so the zero must come from the
  // runner's relaunch.
  EXPECT_FLOAT_EQ(fixture::record().input.throttle, 0.f);
}

// The clock offset and the network state belong to the device, not to the game process, so a
// relaunch must not undo them.
TEST_F(ScenarioTest, DeviceClockAndNetworkOutliveARelaunch) {
  const auto before = session_->engine().clock().now_utc();
  ASSERT_EQ(run("clock +25:00\nnetwork off\n"), 0);
  auto moved = session_->engine().clock().now_utc() - before;
  // Allows a minute of difference, because the clock may move on between the two readings.
  EXPECT_NEAR(std::chrono::duration<double>(moved).count(), 25 * 3600.0, 60.0);
  EXPECT_EQ(session_->engine().platform().reachability(), engine::Reachability::NotReachable);

  ASSERT_EQ(run("relaunch\nclock -1:30\n"), 0);
  // Offsets add up across the relaunch: 25 h - 1.5 h = 23.5 h.
  moved = session_->engine().clock().now_utc() - before;
  EXPECT_NEAR(std::chrono::duration<double>(moved).count(), 23.5 * 3600.0, 60.0);
  EXPECT_EQ(session_->engine().platform().reachability(), engine::Reachability::NotReachable);
  ASSERT_EQ(run("network on\n"), 0);
  EXPECT_NE(session_->engine().platform().reachability(), engine::Reachability::NotReachable);
}

TEST_F(ScenarioTest, PauseAndResumeReachTheComponents) {
  // The fixture has no pause listener; the engine's own flag shows the call arrived.
  ASSERT_EQ(run("pause-app\n"), 0);
  EXPECT_TRUE(session_->engine().platform().paused());
  ASSERT_EQ(run("resume-app\n"), 0);
  EXPECT_FALSE(session_->engine().platform().paused());
}

TEST_F(ScenarioTest, AutopilotNeedsARegisteredHook) {
  // With no hook set the command fails, and the message names the function that has to be called
  // to set one.
  EXPECT_EQ(run("autopilot on\n"), 1);
  EXPECT_NE(out_.str().find("set_autopilot_hook"), std::string::npos) << out_.str();
  std::vector<bool> calls;
  set_autopilot_hook([&calls](engine::Engine&, bool on) { calls.push_back(on); });
  ASSERT_EQ(run("autopilot on\nframes 1\nautopilot off\n"), 0) << out_.str();
  // The hook is called once for each command and not again for the frame between them.
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

// The words after "sdk" reach the binding in order. When the binding returns false, its error text
// follows the script position and the command.
TEST_F(ScenarioTest, SdkCommandsAreSteeredAndErrorsReported) {
  ASSERT_EQ(run("sdk mediation fill rewarded none\n"), 0) << out_.str();
  EXPECT_EQ(fixture::record().steered, (std::vector<std::string>{"mediation fill rewarded none"}));
  EXPECT_EQ(run("sdk consent form\n"), 1);
  EXPECT_NE(out_.str().find("s.scn:1: sdk consent form: no sandbox named 'consent'"),
            std::string::npos)
      << out_.str();
}

TEST_F(ScenarioTest, MenuWithoutAMenuControllerFails) {
  ASSERT_EQ(run("menu go\nframes 1\n"), 0);
  // Scene 1 is active by now, so the fixture's menu_selection returns false, which the runner
  // reports as a missing menu controller.
  EXPECT_EQ(run("menu go\n"), 1);
  EXPECT_NE(out_.str().find("expected a loaded menu controller"), std::string::npos);
}

// The fixture answers with text, and the comparison treats "false" as equal to 0 and "0" as equal
// to 0.0.
TEST_F(ScenarioTest, VarConditionsCompareValues) {
  EXPECT_EQ(run("expect var isMenu false\nexpect var isMenu 0\nexpect var levelNo 0.0\n"), 0)
      << out_.str();
  // The parser accepts timeScale, but the binding returns nullopt for it, so the error can only
  // come while the script runs.
  EXPECT_EQ(run("expect var timeScale 1\n"), 1);
  EXPECT_NE(out_.str().find("var timeScale is not known to the game"), std::string::npos);
}

// Each level of the interface tree is indented by two more spaces, and texts and button states
// follow the name. World has no Canvas, so nothing below it is listed.
TEST_F(ScenarioTest, PrintDumpsSceneInterfaceSelectionsAndKeys) {
  ASSERT_EQ(run("set pref coins 5\nset pref name \"Ann\"\nprint\n"), 0);
  const std::string out = out_.str();
  for (const char* needle : {"scene 0\n", "  /Canvas\n", "    Menu\n", "      Title \"Stunt\"\n",
                             "      Play [button]\n", "      Locked [button, not interactable]\n",
                             "levelNo = 0\n", "coins = 5\n", "name = Ann\n"}) {
    EXPECT_NE(out.find(needle), std::string::npos) << needle << " in\n" << out;
  }
  EXPECT_EQ(out.find("Hidden"), std::string::npos) << "inactive objects are not listed";
  EXPECT_EQ(out.find("Sign"), std::string::npos) << "only interface roots are listed";
}

TEST_F(ScenarioTest, ScreenshotIsSkippedWithANoteWhenHeadless) {
  ASSERT_EQ(run("screenshot out.png\n"), 0);
  EXPECT_NE(out_.str().find("screenshot out.png skipped (headless run)"), std::string::npos);
}

// Records what the runner asks of a window, one letter each: e expect_screenshot, p present,
// s screenshot.
class RecordingFrontend final : public Frontend {
 public:
  bool open(std::string&) override { return true; }
  void attach(engine::Engine&, sdk::Sandboxes&) override {}
  void detach(engine::Engine&) override {}
  bool poll(engine::Engine&) override { return true; }
  void present(engine::Engine&) override { calls += 'p'; }
  void expect_screenshot() override { calls += 'e'; }
  bool screenshot(const std::string&, std::string&) override {
    calls += 's';
    return true;
  }
  void close() override {}
  std::string calls;
};

// A kept frame has a cost, so the runner looks ahead: it announces a screenshot only for the
// frames command whose last frame the shot will show.
TEST_F(ScenarioTest, OnlyTheFramesRightBeforeAScreenshotAreKept) {
  RecordingFrontend window;
  SessionOptions opts;
  opts.seed = 1;
  opts.frontend = &window;
  // The new session is built before the assignment destroys the headless one, and launch() follows
  // only after that, so just one launched session exists at a time.
  session_ = std::make_unique<Session>(fixture::binding(), store_, opts);
  session_->launch();
  window.calls.clear();
  ASSERT_EQ(run("frames 3\n"
                "frames 2\n"
                "expect scene 0\n"
                "screenshot a.png\n"
                "frames 1\n"
                "screenshot b.png\n"
                "frames 2\n"),
            0)
      << out_.str();
  // Read by command: "frames 3" gives ppp. "frames 2" is announced with e although an expect lies
  // between it and the shot, because an expect steps no frame. The last two frames have no
  // screenshot after them and are not announced.
  EXPECT_EQ(window.calls,
            "ppp"
            "epps"
            "eps"
            "pp");
  session_.reset();  // the engine goes before the window on this stack
}

// A window that only counts: frames rendered, frames shown and screenshots written.
class CountingFrontend final : public Frontend, public engine::RenderBackend {
 public:
  bool open(std::string&) override { return true; }
  // The window is also the engine's render backend, which lets the test count drawing separately
  // from presenting. detach takes the pointer out again, so the engine does not keep a window that
  // has been let go.
  void attach(engine::Engine& e, sdk::Sandboxes&) override { e.set_render_backend(this); }
  void detach(engine::Engine& e) override { e.set_render_backend(nullptr); }
  bool poll(engine::Engine&) override { return true; }
  void present(engine::Engine&) override { ++presented; }
  glm::ivec2 screen_size() const override { return {64, 36}; }
  void begin_frame() override { ++rendered; }
  void draw_camera(const engine::Camera&, const std::vector<engine::DrawItem>&,
                   const std::vector<engine::Light*>&, const engine::RenderSettings&) override {}
  void end_frame() override {}
  bool screenshot(const std::string&, std::string&) override {
    ++shots;
    return true;
  }
  void close() override {}
  int rendered = 0, presented = 0, shots = 0;
};

// Drawing is switched off without slowing or skipping the game: all 7 frames are stepped, but only
// the first 2 are rendered and presented.
TEST_F(ScenarioTest, DrawOffStepsTheGameWithoutDrawingAndScreenshotsWaitForAFrame) {
  CountingFrontend window;
  SessionOptions opts;
  opts.seed = 1;
  opts.frontend = &window;
  session_ = std::make_unique<Session>(fixture::binding(), store_, opts);
  session_->launch();
  const auto f0 = session_->engine().time().frame_count();
  ASSERT_EQ(run("frames 2\ndraw off\nframes 5\n"), 0) << out_.str();
  EXPECT_EQ(session_->engine().time().frame_count() - f0, 7u) << "the game steps every frame";
  EXPECT_EQ(window.presented, 2);
  EXPECT_EQ(window.rendered, 2);

  // No frame since drawing stopped, or since it came back: the shot would show an old one.
  struct Case {
    const char* script;
    int code;
  };
  // The cases build on each other in one session. First drawing is still off; then it is on again
  // but no frame has followed; the third steps one frame and gets its picture.
  for (const Case& c : {Case{"screenshot a.png\n", 1}, Case{"draw on\nscreenshot a.png\n", 1},
                        Case{"frames 1\nscreenshot a.png\n", 0}}) {
    EXPECT_EQ(run(c.script), c.code) << c.script << out_.str();
    // Ties the message to the exit code, so it must appear in the two failing cases and be absent
    // in the good one.
    EXPECT_EQ(out_.str().find("expected a frame drawn since `draw on`") != std::string::npos,
              c.code == 1)
        << out_.str();
  }
  EXPECT_EQ(window.shots, 1);
  // Only the single frame of the third case was added to the earlier 2; the refused screenshots
  // did not draw one themselves.
  EXPECT_EQ(window.presented, 3);
  EXPECT_EQ(window.rendered, 3);

  // The choice outlives a relaunch.
  ASSERT_EQ(run("draw off\nrelaunch\nframes 3\n"), 0) << out_.str();
  // The three frames after the relaunch add nothing, so the session, not the restarted game,
  // remembers that drawing is off.
  EXPECT_EQ(window.presented, 3);
  EXPECT_EQ(window.rendered, 3);
  session_.reset();  // the engine goes before the window it renders into
}

}  // namespace
}  // namespace runner
