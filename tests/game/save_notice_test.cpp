// The menu's notice that progress cannot be saved, on a real save store whose disk fills up
// and frees again: shown while writes do not reach the file, gone once a pause or a scene load
// has saved them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "engine/engine.h"
#include "engine/process_state.h"
#include "engine/save_store.h"
#include "game/game.h"
#include "game/state/scene_index.h"
#include "sdk/sandbox_ledger.h"
#include "sdk/sandboxes.h"
#include "tests/engine/save_store_support.h"
#include "tests/game/scene_fixture.h"
#include "tests/support/fault_vfs.h"

namespace {

// Runs the installed game on an SQLite store in a temporary directory whose writes can be made to
// fail, and checks the menu's notice against what the file really holds. A menu choice stores a
// value, a stepped frame lets the notice catch up, and read_stored() tells whether the value
// reached the file. The fault layer has to be installed before the store is opened, and the store
// has to outlive the engine that uses it.
class SaveNotice : public testing::Test {
 protected:
  void SetUp() override {
    fault_vfs::install();
    engine::reset_process_state();
    store_ = engine::SqliteSaveStore::open(tmp_.file("prefs.db"), &store_log_);
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(store_.get());
    sandboxes_ = std::make_unique<sdk::Sandboxes>(*engine_, ledger_);
    game::install(*engine_);
    engine_->step_frame(1.f / 60.f);
  }
  void TearDown() override {
    fault_vfs::clear();
    // Explicit resets are needed here: by member order alone sandboxes_ would be destroyed before
    // the engine.
    engine_.reset();
    sandboxes_.reset();
    engine::reset_process_state();
  }
  bool notice_shown() {
    engine::GameObject* n = game_test::find_path(*engine_, "Canvas/saveNotice");
    return n && n->active_in_hierarchy();
  }
  void fill_disk() {
    // Writes fail from the first one on with no end, so the disk stays full until
    // fault_vfs::clear() is called.
    fault_vfs::Plan p;
    p.write = fault_vfs::Plan::Write::Fail;
    p.at = 1;
    p.count = fault_vfs::kForever;
    fault_vfs::set_plan(p);
  }

  store_test::TempDir tmp_;
  engine::Log store_log_;
  std::unique_ptr<engine::SqliteSaveStore> store_;
  sdk::SandboxLedger ledger_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;
};

TEST_F(SaveNotice, ShowsWhileWritesCannotReachTheDiskUntilAPauseOrSceneLoadSavesThem) {
  EXPECT_FALSE(notice_shown());

  fill_disk();
  ASSERT_TRUE(game::menu_selection(*engine_, "soundon"));  // stores "sound" = 1
  engine_->step_frame(1.f / 60.f);
  EXPECT_TRUE(notice_shown());
  EXPECT_FALSE(store_->read_stored("sound").has_value());

  fault_vfs::clear();
  engine_->step_frame(1.f / 60.f);
  EXPECT_TRUE(notice_shown()) << "nothing has tried to write since";
  // Freeing the disk writes nothing by itself; the pause saves the value held back so far, and the
  // next frame hides the notice.
  engine_->set_application_paused(true);
  engine_->set_application_paused(false);
  engine_->step_frame(1.f / 60.f);
  EXPECT_FALSE(notice_shown());
  EXPECT_EQ(store_->read_stored("sound"), engine::SaveStore::Value(1));

  fill_disk();
  ASSERT_TRUE(game::menu_selection(*engine_, "soundoff"));  // "sound" = 2
  engine_->step_frame(1.f / 60.f);
  EXPECT_TRUE(notice_shown());
  fault_vfs::clear();
  // The step carries out the load, so notice_shown() then finds its path in the reloaded menu.
  engine_->load_scene(game::kMenuSceneIndex);
  engine_->step_frame(1.f / 60.f);
  EXPECT_FALSE(notice_shown());
  EXPECT_EQ(store_->read_stored("sound"), engine::SaveStore::Value(2));
}

}  // namespace
