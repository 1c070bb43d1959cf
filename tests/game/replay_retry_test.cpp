// The one-key restart: from any moment of a level, the run starts again from the start at the
// next frame.
#include "game/level/LevelSeletion.h"
#include "game/replay/instant_retry.h"
#include "game/scenes/level_tracks.h"
#include "tests/game/replay_fixture.h"

namespace replay_test {
namespace {

class ReplayRetry : public ReplayFixture {};

TEST_F(ReplayRetry, StartsTheRunAgainFromTheStartWithinOneFrame) {
  struct Case {
    const char* name;
    int level;
    std::function<void(ReplayRetry&)> reach;
  };
  const Case cases[] = {
      {"driving", 4,
       [](ReplayRetry& t) {
         game::set_autopilot(t.eng(), true);
         t.frames(8 * 60);
         game::set_autopilot(t.eng(), false);
       }},
      {"paused", 4,
       [](ReplayRetry& t) {
         vehicle::external_input() = {1.f, 0.f, 0.f, false};
         t.frames(3 * 60);
         vehicle::external_input() = {};
         GamePlay::Instance->Pause();
         t.frames(130);  // 0.2 s of game time at a tenth of the speed
         ASSERT_TRUE(t.shown("LevelCanvas/pausePanel"));
       }},
      {"on the fail panel", 4,
       [](ReplayRetry& t) {
         vehicle::external_input() = {1.f, 0.f, 1.f, false};
         for (int i = 0; i < 30 * 60 && !t.shown("LevelCanvas/levelFailPanel"); ++i) t.frames(1);
         vehicle::external_input() = {};
         ASSERT_TRUE(t.shown("LevelCanvas/levelFailPanel"));
       }},
      {"with an early level's continue about to load", 2,
       [](ReplayRetry& t) {
         game::set_autopilot(t.eng(), true);
         for (int i = 0; i < 60 * 60 && !var_is_checkpoint(); ++i) t.frames(1);
         game::set_autopilot(t.eng(), false);
         vehicle::external_input() = {1.f, 0.f, 1.f, false};
         for (int i = 0; i < 20 * 60 && !GamePlay::isCheck; ++i) t.frames(1);
         vehicle::external_input() = {};
         ASSERT_TRUE(GamePlay::isCheck);
       }},
      {"on the complete panel", 1, [](ReplayRetry& t) { ASSERT_TRUE(t.autopilot_to_complete()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launch();
    store_->set_int("coins", 100);
    enter("checkpoint", c.level);
    frames(1);
    c.reach(*this);
    GamePlay* before = GamePlay::Instance.get();
    ASSERT_TRUE(replay::instant_retry(eng()));
    frames(1);
    ASSERT_NE(GamePlay::Instance.get(), before) << "the level was not loaded again";
    EXPECT_EQ(eng().time().time_scale(), 1.f);
    EXPECT_FALSE(shown("LevelCanvas/pausePanel"));
    EXPECT_FALSE(shown("LevelCanvas/levelFailPanel"));
    EXPECT_FALSE(shown("LevelCanvas/levelCompletePanel"));
    EXPECT_EQ(LevelSeletion::Instance->LevelCoins, 0);
    // A new run, from the start.
    EXPECT_TRUE(ReplayRecorder::recording());
    EXPECT_EQ(ReplayRecorder::current_run().segments.size(), 1u);
    EXPECT_LE(ReplayRecorder::counted_steps(), 1u);
    auto* car = eng().find_object_of_type<vehicle::CarController>();
    engine::GameObject* start =
        find("Levels/Level" + std::to_string(c.level) + "/" + std::string(game::kStartPointName));
    ASSERT_NE(car, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_LT(glm::distance(car->transform().position(), start->transform().position()), 0.1f);
  }
  back_to_menu();
  EXPECT_FALSE(replay::instant_retry(eng()));
  EXPECT_EQ(eng().active_scene_index(), game::kMenuSceneIndex);
}

}  // namespace
}  // namespace replay_test
