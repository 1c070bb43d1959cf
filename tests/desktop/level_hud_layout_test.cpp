// The level interface laid out by the desktop front-end at several window sizes: nothing of the
// driving view sits under the banner strip the overlay draws at the top, the HUD's read-outs
// keep inside the safe area and clear of the driving buttons and of each other, a time-trial
// medal is drawn over the complete panel, clear of the panel's own widgets, and the main menu's
// title, buttons and coin row keep clear of the banner and of each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop/ad_overlay.h"
#include "app/desktop/ui_layout.h"
#include "engine/ui.h"
#include "game/game.h"
#include "game/level/GamePlay.h"
#include "tests/game/scene_fixture.h"

namespace {

using engine::GameObject;

bool overlap(glm::vec4 a, glm::vec4 b) {
  return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

bool under(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// A widget that puts something on screen.
bool drawn(const GameObject& o) {
  auto* text = o.get_component<engine::Text>();
  return (text && !text->text().empty()) || o.get_component<engine::Image>() ||
         o.get_component<engine::RawImage>();
}

const glm::ivec2 kScreens[] = {{1280, 720}, {900, 700},  {960, 720},
                               {1024, 768}, {1600, 720}, {800, 600}};

class LevelHudLayoutTest : public game_test::GameFixture {
 protected:
  void play(const std::vector<const char*>& words) {
    ASSERT_NO_FATAL_FAILURE(enter_level(words));
    frames(2);
  }
  desktop::UiLayout layout_;
};

TEST_F(LevelHudLayoutTest, DrivingViewKeepsClearOfTheBannerStrip) {
  // The timed run shows both clocks; a challenging level the time-out clock alone.
  for (const auto& words : {std::vector<const char*>{"play", "select", "timermode"},
                            std::vector<const char*>{"play", "select", "challenging", "level2"}}) {
    SCOPED_TRACE(words.back());
    play(words);
    ASSERT_TRUE(shown("LevelCanvas/LevelTime/levelTime"));
    for (glm::ivec2 screen : kScreens) {
      SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
      layout_.build(eng(), screen);
      const glm::vec4 banner = desktop::AdOverlay::banner_strip(screen, true);
      int checked = 0;
      for (const desktop::UiNode& n : layout_.nodes()) {
        if (n.depth == 0 || !drawn(*n.object)) continue;
        ++checked;
        EXPECT_FALSE(overlap(n.rect, banner)) << n.object->name();
        EXPECT_GE(n.rect.x, 0.f) << n.object->name();
        EXPECT_LE(n.rect.x + n.rect.z, screen.x + 0.5f) << n.object->name();
        EXPECT_LE(n.rect.y + n.rect.w, screen.y + 0.5f) << n.object->name();
      }
      EXPECT_GT(checked, 10);  // the buttons, coins, clocks
    }
  }
}

TEST_F(LevelHudLayoutTest, MedalIsDrawnOverTheCompletePanelAndClearOfItsWidgets) {
  play({"play", "select", "timermode"});
  GamePlay::timeRemaining = 130.f;  // a gold run
  GamePlay::Instance->LevelComplete();
  GamePlay::Instance->TimerLevelLeague();
  run_for(4.f);  // the panel opens and its stars come in
  ASSERT_TRUE(shown("LevelCanvas/levelCompletePanel"));
  ASSERT_TRUE(shown("LevelCanvas/Gold"));
  const GameObject* panel = find("LevelCanvas/levelCompletePanel");
  const GameObject* medal = find("LevelCanvas/Gold");
  for (glm::ivec2 screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    layout_.build(eng(), screen);
    const auto& nodes = layout_.nodes();
    std::size_t last_panel_node = 0, first_medal_node = nodes.size();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (under(nodes[i].object, panel)) last_panel_node = i;
      if (under(nodes[i].object, medal)) first_medal_node = std::min(first_medal_node, i);
    }
    ASSERT_LT(first_medal_node, nodes.size());
    EXPECT_GT(first_medal_node, last_panel_node) << "the medal is drawn before the panel";
    for (const desktop::UiNode& m : nodes) {
      if (!under(m.object, medal) || !drawn(*m.object)) continue;
      EXPECT_GE(m.rect.x, 0.f);
      EXPECT_LE(m.rect.x + m.rect.z, screen.x + 0.5f) << m.object->name() << " off the side";
      for (const desktop::UiNode& p : nodes) {
        if (p.object == panel || !under(p.object, panel) || !drawn(*p.object)) continue;
        EXPECT_FALSE(overlap(m.rect, p.rect)) << m.object->name() << " covers " << p.object->name();
      }
    }
  }
}

}  // namespace

namespace {

// The part of the driving view a node belongs to: a direct child of the level canvas, or for
// the gauges and the driving buttons the group one level further down.
const GameObject* part_of(const GameObject* o) {
  std::vector<const GameObject*> chain;
  for (; o; o = o->parent()) chain.push_back(o);
  // chain: node ... canvas-child canvas
  if (chain.size() < 2) return nullptr;
  const GameObject* top = chain[chain.size() - 2];
  if ((top->name() == "Gauges" || top->name() == "GamePlayButtons") && chain.size() >= 3)
    return chain[chain.size() - 3];
  return top;
}

TEST_F(LevelHudLayoutTest, ReadoutsKeepToTheSafeAreaAndClearOfTheButtons) {
  play({"play", "select", "timermode"});
  ASSERT_TRUE(shown("LevelCanvas/Gauges/Speedometer"));
  ASSERT_TRUE(shown("LevelCanvas/Gauges/Progress"));
  layout_.set_use_safe_area(true);  // as the window's painter lays it out
  const GameObject* canvas = find("LevelCanvas");
  // 4:3, 16:9 and 20:9.
  for (glm::ivec2 screen : {glm::ivec2{960, 720}, glm::ivec2{1280, 720}, glm::ivec2{1600, 720}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    layout_.build(eng(), screen);
    const glm::vec4 safe = desktop::UiLayout::safe_area(screen);
    if (screen.x == 1600) {
      EXPECT_GT(safe.x, 0.f);  // a phone of that shape has cut-outs
    }
    std::vector<const desktop::UiNode*> parts;
    for (const desktop::UiNode& n : layout_.nodes())
      if (n.depth > 0 && under(n.object, canvas) && drawn(*n.object) && part_of(n.object))
        parts.push_back(&n);
    int gauges = 0;
    for (const desktop::UiNode* n : parts) {
      EXPECT_GE(n->rect.x, safe.x - 0.5f) << n->object->name();
      EXPECT_LE(n->rect.x + n->rect.z, safe.x + safe.z + 0.5f) << n->object->name();
      if (!under(n->object, find("LevelCanvas/Gauges"))) continue;
      ++gauges;
      for (const desktop::UiNode* m : parts) {
        if (part_of(m->object) == part_of(n->object)) continue;
        EXPECT_FALSE(overlap(n->rect, m->rect))
            << n->object->name() << " of " << part_of(n->object)->name() << " covers "
            << m->object->name() << " of " << part_of(m->object)->name();
      }
    }
    EXPECT_GT(gauges, 8);
  }
}

class MenuLayoutTest : public game_test::GameFixture {};

TEST_F(MenuLayoutTest, CoinRowAndItsVideoButtonKeepClearOfTheBanner) {
  launch();
  frames(3);
  desktop::UiLayout layout;
  layout.set_use_safe_area(true);
  for (glm::ivec2 screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    layout.build(eng(), screen);
    const glm::vec4 banner = desktop::AdOverlay::banner_strip(screen, true);
    int checked = 0;
    for (const desktop::UiNode& n : layout.nodes()) {
      bool in_bar = false;
      for (const GameObject* o = n.object; o; o = o->parent()) in_bar |= o->name() == "CoinBar";
      if (!in_bar || !drawn(*n.object)) continue;
      ++checked;
      EXPECT_FALSE(overlap(n.rect, banner)) << n.object->name();
      EXPECT_LE(n.rect.x + n.rect.z, screen.x + 0.5f) << n.object->name();
    }
    EXPECT_GE(checked, 3);  // the icon, the balance and the "+100" button
  }
}

// The piece of the main menu a node belongs to: the title, one button or image of the main
// panel (a promotion icon counts alone), or one widget of the coin row.
const GameObject* menu_piece(const GameObject* o) {
  const GameObject* piece = nullptr;
  for (; o && o->parent(); o = o->parent()) {
    const std::string& up = o->parent()->name();
    if (!piece &&
        (up == "MainPanel" || up == "CoinBar" || up == "PromoIcons" || o->name() == "mainClip"))
      piece = o;
    if (up == "MainMenu" || up == "Canvas") break;
  }
  return piece;
}

TEST_F(MenuLayoutTest, MainPanelKeepsClearOfTheBannerAndItsButtonsApart) {
  launch();
  frames(3);
  ASSERT_TRUE(shown("Canvas/MainMenu/MainPanel/btn_exit"));
  // The title shows from the second menu visit on; its place is checked here all the same.
  find("Canvas/mainClip")->set_active(true);
  desktop::UiLayout layout;
  layout.set_use_safe_area(true);
  for (glm::ivec2 screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    layout.build(eng(), screen);
    const glm::vec4 banner = desktop::AdOverlay::banner_strip(screen, true);
    const glm::vec4 safe = desktop::UiLayout::safe_area(screen);
    std::vector<const desktop::UiNode*> pieces;
    for (const desktop::UiNode& n : layout.nodes())
      if (drawn(*n.object) && menu_piece(n.object)) pieces.push_back(&n);
    for (const desktop::UiNode* n : pieces) {
      const std::string& name = menu_piece(n->object)->name();
      EXPECT_FALSE(overlap(n->rect, banner)) << name << " under the banner";
      EXPECT_GE(n->rect.x, safe.x - 0.5f) << name;
      EXPECT_GE(n->rect.y, -0.5f) << name;
      EXPECT_LE(n->rect.x + n->rect.z, safe.x + safe.z + 0.5f) << name;
      for (const desktop::UiNode* m : pieces) {
        if (menu_piece(m->object) == menu_piece(n->object)) continue;
        EXPECT_FALSE(overlap(n->rect, m->rect))
            << name << " covers " << menu_piece(m->object)->name();
      }
    }
    EXPECT_GT(pieces.size(), 20u);  // the title, fifteen buttons and their labels, the coin row
  }
}

TEST_F(MenuLayoutTest, TitleKeepsClearOfTheShowroom) {
  launch();
  frames(3);
  ASSERT_TRUE(game::menu_selection(eng(), "agree"));
  ASSERT_TRUE(game::menu_selection(eng(), "play"));
  run_for(1.5f);
  ASSERT_TRUE(shown("Canvas/mainClip"));
  ASSERT_TRUE(shown("Canvas/MainMenu/ShowroomPanel/progress_1/CarName"));
  desktop::UiLayout layout;
  layout.set_use_safe_area(true);
  const GameObject* showroom = find("Canvas/MainMenu/ShowroomPanel");
  for (glm::ivec2 screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    layout.build(eng(), screen);
    const desktop::UiNode* title = layout.node_of(find("Canvas/mainClip"));
    ASSERT_NE(title, nullptr);
    int checked = 0;
    for (const desktop::UiNode& n : layout.nodes()) {
      if (!under(n.object, showroom) || n.object == showroom || !drawn(*n.object)) continue;
      ++checked;
      EXPECT_FALSE(overlap(title->rect, n.rect)) << "the title covers " << n.object->name();
    }
    EXPECT_GT(checked, 10);
  }
}

// Every menu panel as a player opens it: its widgets keep inside the screen's safe area, its
// buttons clear of the banner strip and of each other. The showroom is open on car 1.
TEST_F(MenuLayoutTest, EveryPanelKeepsOnScreenAndItsButtonsApart) {
  launch();
  frames(3);
  ASSERT_TRUE(game::menu_selection(eng(), "agree"));
  frames(2);
  desktop::UiLayout layout;
  layout.set_use_safe_area(true);
  const GameObject* menu = find("Canvas/MainMenu");
  ASSERT_NE(menu, nullptr);
  auto button_of = [](const GameObject* o) -> const GameObject* {
    for (; o; o = o->parent())
      if (o->get_component<engine::Button>()) return o;
    return nullptr;
  };
  for (std::size_t p = 0; p < menu->child_count(); ++p) {
    GameObject* panel = menu->child(p);
    SCOPED_TRACE(panel->name());
    for (std::size_t q = 0; q < menu->child_count(); ++q) menu->child(q)->set_active(q == p);
    frames(1);
    for (glm::ivec2 screen : kScreens) {
      SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
      layout.build(eng(), screen);
      const glm::vec4 banner = desktop::AdOverlay::banner_strip(screen, true);
      const glm::vec4 safe = desktop::UiLayout::safe_area(screen);
      std::vector<const desktop::UiNode*> buttons;
      for (const desktop::UiNode& n : layout.nodes()) {
        if (n.object == panel || !under(n.object, panel) || !drawn(*n.object)) continue;
        EXPECT_GE(n.rect.x, safe.x - 0.5f) << n.object->name() << " off the left";
        EXPECT_LE(n.rect.x + n.rect.z, safe.x + safe.z + 0.5f)
            << n.object->name() << " off the right";
        EXPECT_GE(n.rect.y, -0.5f) << n.object->name() << " off the bottom";
        const GameObject* b = button_of(n.object);
        if (!b || b == panel) continue;
        EXPECT_FALSE(overlap(n.rect, banner)) << b->name() << " under the banner";
        if (b == n.object) buttons.push_back(&n);
      }
      for (const desktop::UiNode* a : buttons) {
        for (const desktop::UiNode* c : buttons) {
          if (a == c || under(a->object, c->object) || under(c->object, a->object)) continue;
          EXPECT_FALSE(overlap(a->rect, c->rect))
              << a->object->name() << " covers " << c->object->name();
        }
      }
    }
  }
}

}  // namespace
