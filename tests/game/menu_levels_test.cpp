// Level lists and progress: the buttons opened by stored progress, the progress recorder and
// the mode buttons under their overlays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "engine/ui.h"
#include "game/menu/LevelLock.h"
#include "game/menu/LevelLockImages.h"
#include "game/menu/MainMenu.h"
#include "game/menu/UnlockGameModeForADay.h"

namespace {

using engine::GameObject;
using engine::Handle;

// Checks that stored progress opens the leading buttons of two level lists, that completing a
// level raises this progress and reports it, and that a mode button loses its overlay whenever its
// panel shows. build_lists() and complete() each set up an engine with their own scene, so a test
// uses one or the other on an empty engine_. Both work on the same prefs_, which survives an
// engine reset, so tests that loop over cases overwrite or replace it. Process state is cleared
// around each test, not between its cases.
class Levels : public ::testing::Test {
 protected:
  void SetUp() override { engine::reset_process_state(); }
  void TearDown() override {
    engine_.reset();
    engine::reset_process_state();
  }

  // Two lists of buttons for levels 2 … 20 and 2 … 10, all not interactable.
  void build_lists() {
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&prefs_);
    engine_->register_scene(0, [this](engine::Scene&) {
      GameObject& root = engine_->create_object("Lists");
      LevelLockImages& l = root.add_component<LevelLockImages>();
      images_ = l;
      // Level 1 has no button, so index j belongs to level j + 2; the lists hold 19 and 9 buttons.
      for (int n = 2; n <= 20; ++n) l.levels.push_back(button(root, "c", n));
      for (int n = 2; n <= 10; ++n) l.levels2.push_back(button(root, "h", n));
    });
    engine_->load_scene_now(0);
    engine_->step_frame(1.f / 60.f);
  }
  Handle<GameObject> button(GameObject& parent, const char* list, int n) {
    GameObject& o = engine_->create_object(std::string(list) + std::to_string(n), &parent);
    // Starting closed means that a button found interactable later was opened by the code under
    // test.
    o.add_component<engine::Button>().interactable = false;
    return o;
  }
  // The running count doubles as the index expected next: with buttons 0 and 2 open, the second is
  // met at j = 2 while n is 1, which fails the check.
  int open_count(const std::vector<Handle<GameObject>>& buttons) {
    int n = 0;
    for (std::size_t j = 0; j < buttons.size(); ++j) {
      if (!buttons[j]->get_component<engine::Button>()->interactable) continue;
      EXPECT_EQ(static_cast<int>(j), n) << "open buttons must be the first ones";
      ++n;
    }
    return n;
  }

  // A completion as the level scene shows it: the recorder's object is enabled.
  void complete(MainMenu::mode mode, int level) {
    // The statics must be set before the panel is enabled below, since that is when the completion
    // is recorded.
    MainMenu::myMode = mode;
    MainMenu::levelNo = level;
    // The scene is built only when no engine exists, so repeated calls within one engine add to
    // the same analytics record.
    if (!engine_) {
      engine_ = std::make_unique<engine::Engine>();
      engine_->set_prefs(&prefs_);
      engine_->register_scene(1, [this](engine::Scene&) {
        GameObject& panel = engine_->create_object("levelCompletePanel");
        panel.add_component<LevelLock>();
        panel.set_active(false);
        panel_ = panel;
      });
      engine_->load_scene_now(1);
      engine_->step_frame(1.f / 60.f);
    }
    panel_->set_active(true);
    // Hiding the panel again lets the next call produce a fresh enable.
    panel_->set_active(false);
  }

  engine::MemorySaveStore prefs_;
  std::unique_ptr<engine::Engine> engine_;
  Handle<LevelLockImages> images_;
  Handle<GameObject> panel_;
};

TEST_F(Levels, StoredProgressOpensTheFirstButtons) {
  struct Case {
    int levels, levels2;
    int open, open2;
  };
  // A stored value n opens levels 2 to n, that is n - 1 buttons: 9 opens 8. Values 0, 1 and below
  // zero open none, and 25 stops at the 19 buttons there are.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 1, 0, 0}, Case{2, 2, 1, 1}, Case{9, 5, 8, 4},
                        Case{20, 10, 19, 9}, Case{25, 12, 19, 9}, Case{-4, -1, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.levels << " / " << c.levels2);
    engine_.reset();
    prefs_.set_int("levels", c.levels);
    prefs_.set_int("levels2", c.levels2);
    build_lists();
    EXPECT_EQ(LevelLockImages::Instance.get(), images_.get());
    EXPECT_EQ(open_count(images_->levels), c.open);
    EXPECT_EQ(open_count(images_->levels2), c.open2);
  }
}

TEST_F(Levels, UnlockOnlyEverEnables) {
  // Stored progress 6 opens levels 2 to 6, five buttons; the lower number passed to unlock()
  // afterwards must close none of them.
  prefs_.set_int("levels", 6);
  build_lists();
  images_->unlock(3);
  EXPECT_EQ(open_count(images_->levels), 5);
}

TEST_F(Levels, CompletionRaisesProgressAndReportsIt) {
  struct Case {
    MainMenu::mode mode;
    int level;
    const char* key;
    int stored_before;
    int stored_after;
    bool reported;
  };
  // In these rows progress becomes level + 1, with a report, only when the level is at least the
  // stored value: 5 on 5 gives 6, while 3 on 4 changes nothing.
  const std::vector<Case> cases = {
      {MainMenu::checkpoint, 1, "levels", 0, 2, true},
      {MainMenu::checkpoint, 5, "levels", 5, 6, true},
      {MainMenu::checkpoint, 2, "levels", 6, 6, false},
      {MainMenu::checkpoint, 3, "levels", 9, 9, false},
      {MainMenu::checkpoint, 3, "levels", 4, 4, false},  // already open: a replay
      {MainMenu::checkpoint, 20, "levels", 20, 21, true},
      {MainMenu::challenging, 10, "levels2", 3, 11, true},
      {MainMenu::challenging, 4, "levels2", 7, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " level " << c.level);
    engine_.reset();
    // A new store per case drops keys left by earlier rows; the check that the other list's key is
    // absent depends on it.
    prefs_ = engine::MemorySaveStore{};
    prefs_.set_int(c.key, c.stored_before);
    complete(c.mode, c.level);
    EXPECT_EQ(prefs_.get_int(c.key), c.stored_after);
    const std::string event = "Levels_complete_" + std::to_string(c.level);
    EXPECT_EQ(engine_->analytics().custom_count(event), c.reported ? 1u : 0u);
    EXPECT_EQ(engine_->analytics().level_complete_count(), c.reported ? 1u : 0u);
    // The other list is never touched.
    EXPECT_FALSE(prefs_.has_key(std::string(c.key) == "levels" ? "levels2" : "levels"));
  }
}

TEST_F(Levels, LevelCompleteEventNamesTheLevel) {
  complete(MainMenu::checkpoint, 7);
  // One completion writes two records. The last must carry the quoted key "level", which the text
  // Levels_complete_7 alone would not satisfy.
  ASSERT_EQ(engine_->analytics().json_lines().size(), 2u);
  const std::string& last = engine_->analytics().json_lines().back();
  EXPECT_NE(last.find("\"level\""), std::string::npos) << last;
  EXPECT_NE(last.find('7'), std::string::npos) << last;
}

TEST_F(Levels, OtherModesRecordNothing) {
  for (const MainMenu::mode m : {MainMenu::free, MainMenu::bonus, MainMenu::TimerMode}) {
    engine_.reset();
    prefs_ = engine::MemorySaveStore{};
    complete(m, 5);
    // An empty store is stricter than unchanged progress: not even a zero may be written.
    EXPECT_TRUE(prefs_.all().empty());
    EXPECT_TRUE(engine_->analytics().json_lines().empty());
  }
}

TEST_F(Levels, ModeOverlayIsOpenedEachTimeThePanelShows) {
  engine_ = std::make_unique<engine::Engine>();
  engine_->set_prefs(&prefs_);
  Handle<GameObject> panel;
  Handle<engine::CanvasGroup> overlay;
  Handle<engine::Button> mode_button;
  engine_->register_scene(0, [&](engine::Scene&) {
    GameObject& p = engine_->create_object("ModeSelection");
    p.set_active(false);
    GameObject& b = engine_->create_object("btn_timermode", &p);
    engine::Button& button = b.add_component<engine::Button>();
    button.set_enabled(false);
    mode_button = button;
    GameObject& lock = engine_->create_object("Lock", &b);
    overlay = lock.add_component<engine::CanvasGroup>();
    UnlockGameModeForADay& u = b.add_component<UnlockGameModeForADay>();
    u.lockedScreen = overlay;
    u.gameModeButton = mode_button;
    panel = p;
  });
  engine_->load_scene_now(0);
  engine_->step_frame(1.f / 60.f);
  EXPECT_FALSE(mode_button->enabled());
  // No frame is stepped between showing the panel and the checks, so the opening has to happen
  // during activation itself. The second round proves that it is not a one-time start-up action.
  for (int round = 0; round < 2; ++round) {
    panel->set_active(true);
    EXPECT_EQ(overlay->alpha, 0.f);
    EXPECT_FALSE(overlay->blocks_raycasts);
    EXPECT_FALSE(overlay->interactable);
    EXPECT_TRUE(mode_button->enabled());
    panel->set_active(false);
    // The scene closes it again; the next showing opens it.
    overlay->alpha = 1.f;
    overlay->blocks_raycasts = true;
    mode_button->set_enabled(false);
  }
}

}  // namespace
