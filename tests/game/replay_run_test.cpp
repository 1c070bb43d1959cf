// Recorded runs: the same inputs give the same run frame for frame (also after other levels
// ran in the process), continues belong to the run, and the best time, its replay file and the
// complete panel's texts follow the runs.
#include <cstring>

#include "game/replay/replay_file.h"
#include "tests/game/replay_fixture.h"

namespace replay_test {
namespace {

using replay::Replay;

class ReplayRun : public ReplayFixture {};

TEST_F(ReplayRun, TheSameInputsGiveTheSameRunFrameForFrame) {
  // Recorded after another level, in the same process: nothing of that one may leak in (this
  // pair of levels drifts apart when Bullet keeps its broadphase across scenes).
  launch();
  enter("checkpoint", 1);
  ASSERT_TRUE(autopilot_to_complete());
  back_to_menu();
  PoseLog recorded;
  recorded.eng = &eng();
  eng().physics().add_step_listener(&recorded);
  enter("challenging", 8);
  ASSERT_TRUE(autopilot_to_complete());
  eng().physics().remove_step_listener(&recorded);
  const Replay run = ReplayRecorder::current_run();
  ASSERT_EQ(run.segments.size(), 1u);
  const std::uint32_t steps = run.finish_steps();
  ASSERT_GT(steps, 600u);
  ASSERT_EQ(recorded.positions.size(), steps);

  // Driven again in a fresh process by its inputs alone.
  PoseLog again;
  shutdown();
  const replay::Verification v = replay::verify(run, [&again](engine::Engine& e) {
    again.eng = &e;
    e.physics().add_step_listener(&again);
    game::install(e);
  });
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.finish_steps, steps);
  ASSERT_EQ(again.positions.size(), recorded.positions.size());
  for (std::size_t i = 0; i < recorded.positions.size(); ++i) {
    ASSERT_EQ(again.positions[i], recorded.positions[i]) << "step " << i + 1;
    ASSERT_EQ(again.rotations[i], recorded.rotations[i]) << "step " << i + 1;
  }
  EXPECT_EQ(ReplayRecorder::current_run().poses, run.poses);
  engine::reset_process_state();
}

TEST_F(ReplayRun, AWindowedRunsUnevenFramesDoNotMatter) {
  // Frames of a window: mostly one fixed step, sometimes none or two, a slow one now and then.
  const float dts[] = {1.f / 60, 1.f / 58, 1.f / 63,  1.f / 45, 1.f / 90,
                       1.f / 60, 1.f / 30, 1.f / 120, 1.f / 61, 1.f / 20};
  launch();
  enter("challenging", 3);
  game::set_autopilot(eng(), true);
  for (int i = 0; i < 200 * 60 && !shown("LevelCanvas/levelCompletePanel"); ++i)
    eng().step_frame(dts[i % std::size(dts)]);
  game::set_autopilot(eng(), false);
  ASSERT_TRUE(shown("LevelCanvas/levelCompletePanel"));
  const Replay run = ReplayRecorder::current_run();
  const replay::Verification v = verify_fresh(run);
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.finish_steps, run.finish_steps());
}

TEST_F(ReplayRun, AnEarlyLevelsContinueIsPartOfTheRunAndVerifies) {
  launch();
  enter("checkpoint", 2);
  game::set_autopilot(eng(), true);
  for (int i = 0; i < 60 * 60 && !var_is_checkpoint(); ++i) frames(1);
  game::set_autopilot(eng(), false);
  ASSERT_TRUE(var_is_checkpoint());
  // Off the track: levels 1 to 3 reload at once on the checkpoint.
  vehicle::external_input() = {1.f, 0.f, 1.f, false};
  for (int i = 0; i < 60 * 20 && !GamePlay::isCheck; ++i) frames(1);
  vehicle::external_input() = {};
  ASSERT_TRUE(GamePlay::isCheck);
  frames(1);
  ASSERT_TRUE(autopilot_to_complete());

  const Replay run = ReplayRecorder::current_run();
  ASSERT_EQ(run.segments.size(), 2u);
  EXPECT_FALSE(run.segments[0].continued);
  EXPECT_TRUE(run.segments[1].continued);
  EXPECT_EQ(run.segments[1].end_step, run.segments[1].inputs.size());
  EXPECT_EQ(run.finish_steps(), run.segments[0].end_step + run.segments[1].end_step);
  EXPECT_EQ(store_->get_int("best_0_2"), replay::steps_to_ms(run.finish_steps()));

  Replay stored;
  std::string error;
  ASSERT_TRUE(replay::load_replay_file(replay_file(0, 2), stored, error)) << error;
  EXPECT_EQ(stored, run);
  const replay::Verification v = verify_fresh(stored);
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.finish_steps, run.finish_steps());
}

TEST_F(ReplayRun, TimeOnTheFailPanelCountsNothingAndThePaidContinueVerifies) {
  launch();
  store_->set_int("coins", 100);
  enter("checkpoint", 4);
  game::set_autopilot(eng(), true);
  for (int i = 0; i < 60 * 60 && !var_is_checkpoint(); ++i) frames(1);
  game::set_autopilot(eng(), false);
  vehicle::external_input() = {1.f, 0.f, 1.f, false};
  for (int i = 0; i < 60 * 30 && !shown("LevelCanvas/levelFailPanel"); ++i) frames(1);
  vehicle::external_input() = {};
  ASSERT_TRUE(shown("LevelCanvas/levelFailPanel"));
  frames(3 * 60);  // the player thinks it over
  GamePlay::Instance->SetPositionsOfPlayer();
  frames(2);
  ASSERT_TRUE(autopilot_to_complete());

  const Replay run = ReplayRecorder::current_run();
  ASSERT_EQ(run.segments.size(), 2u);
  EXPECT_GE(run.segments[0].inputs.size() - run.segments[0].end_step, 3u * 60u);
  const replay::Verification v = verify_fresh(run);
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.finish_steps, run.finish_steps());
}

TEST_F(ReplayRun, TheBestTimeItsReplayAndTheCompletePanelFollowTheRuns) {
  struct Drive {
    const char* name;
    int idle_frames;  ///< standing still at the start before the autopilot drives
    bool new_best;
    const char* difference_sign;  ///< "" for the first run
  };
  const Drive drives[] = {
      {"first, slow", 150, true, ""},
      {"faster", 0, true, "-"},
      {"slower", 200, false, "+"},
  };
  launch();
  int best = 0;
  std::vector<std::uint8_t> file;
  for (const Drive& d : drives) {
    SCOPED_TRACE(d.name);
    enter("checkpoint", 1);
    frames(d.idle_frames);
    ASSERT_TRUE(autopilot_to_complete());
    frames(2);
    const int ms = replay::steps_to_ms(ReplayRecorder::current_run().finish_steps());
    const std::string panel = "LevelCanvas/levelCompletePanel/";
    EXPECT_EQ(text(panel + "RunTime"), "Time " + replay::format_time(ms));
    EXPECT_EQ(shown(panel + "NewBest"), d.new_best);
    if (d.new_best) best = ms;
    EXPECT_EQ(store_->get_int("best_0_1"), best);
    EXPECT_EQ(text(panel + "BestTime"), "Best " + replay::format_time(best));
    const std::string diff = text(panel + "BestDifference");
    EXPECT_EQ(diff.substr(0, std::strlen(d.difference_sign)), d.difference_sign) << diff;
    if (*d.difference_sign) {
      EXPECT_EQ(diff.back(), 's');
    } else {
      EXPECT_EQ(diff, "");
    }

    const std::vector<std::uint8_t> now = bytes_of(replay_file(0, 1));
    ASSERT_FALSE(now.empty());
    if (d.new_best) {
      EXPECT_NE(now, file);  // the new best replaced the file
      Replay r;
      std::string error;
      ASSERT_TRUE(replay::load_replay_file(replay_file(0, 1), r, error)) << error;
      EXPECT_EQ(replay::steps_to_ms(r.finish_steps()), ms);
    } else {
      EXPECT_EQ(now, file);  // a slower run leaves the best replay alone
    }
    file = now;
    back_to_menu();
  }
  // One file per level, no temporary left behind.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "replays")) {
    ++files;
    EXPECT_EQ(e.path().extension(), ".replay") << e.path();
  }
  EXPECT_EQ(files, 1u);

  // The level list shows the best under level 1; level 2 is open but never finished, level 3
  // is closed.
  ASSERT_TRUE(game::menu_selection(eng(), "play"));
  ASSERT_TRUE(game::menu_selection(eng(), "select"));
  ASSERT_TRUE(game::menu_selection(eng(), "checkpoint"));
  frames(1);
  const std::string list = "Canvas/MainMenu/CheckpointLevels/";
  EXPECT_EQ(text(list + "btn_level1/BestTime"), replay::format_time(best));
  EXPECT_EQ(text(list + "btn_level2/BestTime"), "");
  EXPECT_EQ(text(list + "btn_level3/BestTime"), "");
  store_->set_int("best_0_3", 12340);
  game::menu_selection(eng(), "backfromlevel");
  game::menu_selection(eng(), "checkpoint");
  frames(1);
  EXPECT_EQ(text(list + "btn_level3/BestTime"), "");  // closed: no time shown
}

}  // namespace
}  // namespace replay_test
