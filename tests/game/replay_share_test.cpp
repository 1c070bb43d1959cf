// Sharing replays through the save folder's "shared" folder: export copies the best replays,
// import takes the faster ones of this build as the levels' best replays (their ghosts) and
// refuses the rest with a line each; the player's own best times never change by an import.
#include <fstream>

#include "game/replay/ReplayShare.h"
#include "tests/game/replay_fixture.h"

namespace replay_test {
namespace {

namespace fs = std::filesystem;

class ReplayShareTest : public ReplayFixture {
 public:
  void finish(int level, int idle_frames = 0) {
    enter("checkpoint", level);
    frames(idle_frames);
    ASSERT_TRUE(autopilot_to_complete());
    back_to_menu();
  }
  void press(const char* button) {
    if (!shown("Canvas/MainMenu/SettingsPanel")) game::menu_selection(eng(), "setting");
    find(std::string("Canvas/MainMenu/SettingsPanel/") + button)
        ->get_component<engine::Button>()
        ->click();
  }
  std::string status() { return text("Canvas/MainMenu/SettingsPanel/ReplayShareStatus"); }
  std::string shared(const std::string& name) { return (dir_ / "shared" / name).string(); }
  void write(const std::string& path, const std::vector<std::uint8_t>& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
};

TEST_F(ReplayShareTest, ExportsTheBestReplaysAndImportsOnlyFasterOnesOfThisBuild) {
  launch();
  finish(1);
  finish(2);
  press("btn_ExportReplays");
  EXPECT_EQ(status(), "Exported 2 replays (" + (dir_ / "shared").string() + ")");
  const std::vector<std::uint8_t> fast1 = bytes_of(replay_file(0, 1));
  const std::vector<std::uint8_t> fast2 = bytes_of(replay_file(0, 2));
  EXPECT_EQ(bytes_of(shared("0_1.replay")), fast1);
  EXPECT_EQ(bytes_of(shared("0_2.replay")), fast2);

  // This device's own runs now: level 1 slower than the shared one, level 2 never finished.
  fs::remove_all(dir_ / "replays");
  store_->set_int("best_0_1", 0);
  store_->set_int("best_0_2", 0);
  finish(1, 120);
  const int own_best = store_->get_int("best_0_1");
  ASSERT_NE(bytes_of(replay_file(0, 1)), fast1);
  // Beside the two good files: a damaged one, one of another build, and a slower one.
  std::vector<std::uint8_t> damaged = fast2;
  damaged[damaged.size() / 2] ^= 0x20;
  write(shared("a_damaged.replay"), damaged);
  replay::Replay foreign;
  std::string error;
  ASSERT_TRUE(replay::decode(fast2, foreign, error));
  foreign.build = "old-build";
  write(shared("b_foreign.replay"), replay::encode(foreign));
  write(shared("c_slower.replay"), bytes_of(replay_file(0, 1)));
  eng().log().clear();

  press("btn_ImportReplays");
  EXPECT_EQ(status(),
            "Imported 2 replays, 1 not faster, 2 refused (" + (dir_ / "shared").string() + ")");
  EXPECT_EQ(bytes_of(replay_file(0, 1)), fast1);  // the faster run is the one to race now
  EXPECT_EQ(bytes_of(replay_file(0, 2)), fast2);
  EXPECT_EQ(store_->get_int("best_0_1"), own_best);  // own times stay own
  EXPECT_EQ(store_->get_int("best_0_2"), 0);
  std::vector<std::string> refusals;
  for (const auto& line : eng().log().lines())
    if (line.text.rfind("replay import: ", 0) == 0) refusals.push_back(line.text);
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(refusals[0],
            "replay import: a_damaged.replay: the replay file is damaged (checksum mismatch)");
  EXPECT_EQ(refusals[1],
            "replay import: b_foreign.replay: the replay was recorded by build "
            "old-build, this is build " +
                replay::build_id());

  // The imported run is the ghost; the own slower run does not replace it.
  enter("checkpoint", 1);
  EXPECT_TRUE(shown("Ghost"));
  frames(120);
  ASSERT_TRUE(autopilot_to_complete());
  EXPECT_EQ(bytes_of(replay_file(0, 1)), fast1);
}

TEST(ReplayShareMemory, AStoreWithoutAFolderKeepsNoReplays) {
  engine::reset_process_state();
  engine::MemorySaveStore store;
  auto eng = std::make_unique<engine::Engine>();
  eng->set_prefs(&store);
  EXPECT_EQ(replay::share_folder(*eng), "");
  EXPECT_EQ(replay::replay_folder(*eng), "");
  EXPECT_EQ(replay::export_replays(*eng).done, 0);
  EXPECT_EQ(replay::import_replays(*eng).done, 0);
  eng.reset();
  engine::reset_process_state();
}

}  // namespace
}  // namespace replay_test
