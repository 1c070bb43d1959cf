// The ghost: the best run's car as a picture that follows its pose track in step with the run,
// touches nothing, changes nothing, and shows only when it should.
#include <fstream>

#include "engine/render.h"
#include "engine/ui.h"
#include "game/replay/GhostCar.h"
#include "tests/game/replay_fixture.h"

namespace replay_test {
namespace {

using replay::Replay;

class ReplayGhost : public ReplayFixture {
 protected:
  /// Level 1 finished once by the autopilot: its best replay is on disk.
  void finish_level_one() {
    launch();
    enter("checkpoint", 1);
    ASSERT_TRUE(autopilot_to_complete());
    back_to_menu();
  }

  template <class T>
  static int count_in(engine::GameObject& o) {
    std::vector<T*> found;
    o.get_components<T>(found);
    int n = static_cast<int>(found.size());
    for (const auto& c : o.children()) n += count_in<T>(*c);
    return n;
  }
};

TEST_F(ReplayGhost, FollowsTheBestRunInStepAndTouchesNothing) {
  finish_level_one();
  enter("checkpoint", 1);
  engine::GameObject* ghost = find("Ghost");
  ASSERT_NE(ghost, nullptr);
  ASSERT_TRUE(ghost->active_in_hierarchy());
  EXPECT_EQ(count_in<engine::Collider>(*ghost), 0);
  EXPECT_EQ(count_in<engine::RigidBody>(*ghost), 0);
  EXPECT_EQ(count_in<vehicle::CarController>(*ghost), 0);
  std::vector<engine::MeshRenderer*> parts;
  std::function<void(engine::GameObject&)> collect = [&](engine::GameObject& o) {
    o.get_components<engine::MeshRenderer>(parts);
    for (const auto& c : o.children()) collect(*c);
  };
  collect(*ghost);
  ASSERT_GT(parts.size(), 8u);
  for (engine::MeshRenderer* r : parts) EXPECT_LT(r->shared_material()->color().a, 0.5f);

  Replay best;
  std::string error;
  ASSERT_TRUE(replay::load_replay_file(replay_file(0, 1), best, error)) << error;
  GhostCar& g = *ghost->get_component<GhostCar>();
  auto* car = eng().find_object_of_type<vehicle::CarController>();
  ASSERT_NE(car, nullptr);
  game::set_autopilot(eng(), true);
  int together = 0;
  for (int i = 0; i < 40 * 60 && ReplayRecorder::recording(); ++i) {
    frames(1);
    const std::uint32_t steps = ReplayRecorder::counted_steps();
    const replay::Pose want = g.pose_at(steps);
    ASSERT_EQ(ghost->transform().position(), want.position) << steps;
    if (steps % replay::kPoseInterval != 0 || steps / replay::kPoseInterval >= best.poses.size())
      continue;
    ASSERT_EQ(want.position, best.poses[steps / replay::kPoseInterval].position) << steps;
    // The autopilot drives the ghost's run again: the two cars go together, as far apart as
    // the track's millimetres.
    ASSERT_LT(glm::distance(car->transform().position(), ghost->transform().position()), 0.002f)
        << steps;
    ++together;
  }
  EXPECT_FALSE(ReplayRecorder::recording());
  EXPECT_GT(together, 300);
}

TEST_F(ReplayGhost, ChangesNothingOfTheRun) {
  finish_level_one();
  std::vector<std::vector<glm::vec3>> runs;
  std::vector<int> coins;
  for (int ghosts : {1, 0}) {
    SCOPED_TRACE(ghosts);
    store_->set_int("ghosts", ghosts);
    PoseLog log;
    log.eng = &eng();
    eng().physics().add_step_listener(&log);
    enter("checkpoint", 1);
    EXPECT_EQ(shown("Ghost"), ghosts == 1);
    const int coins_before = store_->get_int("coins");
    ASSERT_TRUE(autopilot_to_complete());
    eng().physics().remove_step_listener(&log);
    coins.push_back(store_->get_int("coins") - coins_before);
    runs.push_back(log.positions);
    back_to_menu();
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_GT(coins[0], 0);
  EXPECT_EQ(coins[0], coins[1]);  // the ghost picks up nothing
}

TEST_F(ReplayGhost, StaysOffWithoutAUsableBestReplayOrWhenSwitchedOff) {
  finish_level_one();
  const std::vector<std::uint8_t> good = bytes_of(replay_file(0, 1));
  ASSERT_FALSE(good.empty());
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* log;  ///< the refusal line, or nullptr for none
  };
  auto write = [this](std::vector<std::uint8_t> b) {
    std::ofstream(replay_file(0, 1), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  };
  const Case cases[] = {
      {"switched off", [&] { store_->set_int("ghosts", 0); }, nullptr},
      {"no replay", [&] { std::filesystem::remove(replay_file(0, 1)); }, nullptr},
      {"damaged",
       [&] {
         auto b = good;
         b[b.size() / 3] ^= 0x40;
         write(b);
       },
       "the replay file is damaged (checksum mismatch)"},
      {"another build",
       [&] {
         Replay r;
         std::string error;
         ASSERT_TRUE(replay::decode(good, r, error));
         r.build = "another-build";
         write(replay::encode(r));
       },
       "the replay was recorded by build another-build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launch();
    store_->set_int("ghosts", 1);
    write(good);
    c.prepare();
    enter("checkpoint", 1);
    frames(2);
    EXPECT_FALSE(shown("Ghost"));
    std::size_t refusals = 0;
    for (const auto& line : eng().log().lines())
      if (line.text.rfind("ghost: ", 0) == 0) {
        ++refusals;
        if (c.log) {
          EXPECT_NE(line.text.find(c.log), std::string::npos) << line.text;
        }
      }
    EXPECT_EQ(refusals, c.log ? 1u : 0u);
  }
}

TEST_F(ReplayGhost, TheSettingsPanelSwitchesGhosts) {
  launch();
  ASSERT_TRUE(game::menu_selection(eng(), "setting"));
  frames(1);
  const std::string button = "Canvas/MainMenu/SettingsPanel/btn_ToggleGhosts";
  ASSERT_TRUE(shown(button));
  EXPECT_EQ(text(button + "/Label"), "Ghost: on");
  EXPECT_TRUE(replay::ghosts_enabled(*store_));
  auto* b = find(button)->get_component<engine::Button>();
  b->click();
  EXPECT_EQ(store_->get_int("ghosts"), 0);
  EXPECT_EQ(text(button + "/Label"), "Ghost: off");
  b->click();
  EXPECT_EQ(store_->get_int("ghosts"), 1);
  EXPECT_EQ(text(button + "/Label"), "Ghost: on");
}

}  // namespace
}  // namespace replay_test
