// Stunt pieces and themed worlds: the new piece fields are validated like the old ones, the
// built pieces have the shape their data gives (banked turns lean in, bumps rise, pipe walls
// stand on both sides, every collider is a box), and each level group has its own world, put
// into the scene by the level itself on every load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "game/game.h"
#include "game/level/LevelSeletion.h"
#include "game/menu/MainMenu.h"
#include "game/scenes/level_scene.h"
#include "game/track/track_builder.h"
#include "game/track/track_data.h"
#include "game/track/track_theme.h"
#include "tests/game/scene_fixture.h"

namespace level_test {
namespace {

using level_track::PieceType;
using level_track::Theme;
using level_track::Track;

// A valid level whose pieces are `pieces` (JSON objects) between a lead-in and a run-out.
std::string level_with(const std::string& pieces, const std::string& theme = "\"night\"") {
  return "{\"name\":\"t\",\"object\":\"L\",\"theme\":" + theme +
         ",\n\"start\":{\"position\":[0,40,0],\"yaw\":0},\n"
         "\"pieces\":[{\"type\":\"straight\",\"length\":40,\"width\":10},\n" +
         pieces +
         ",\n{\"type\":\"straight\",\"length\":60,\"width\":10}],\n"
         "\"items\":[{\"type\":\"checkpoint\",\"at\":10},{\"type\":\"checkpoint\",\"at\":20},\n"
         "{\"type\":\"half\",\"at\":30},{\"type\":\"complete\",\"at\":35}],\n"
         "\"route\":[[0,40,0,40],[0,40,70,40]]}\n";
}

std::string refusal(const std::string& doc) {
  try {
    level_track::parse_track(doc, "bad.json");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "accepted";
}

TEST(StuntPieces, NewFieldsAreReadAndAbsurdOnesRefusedNamingTheField) {
  const std::string bank =
      "{\"type\":\"curve\",\"angle\":90,\"radius\":30,\"segments\":10,\"width\":10,\"bank\":15}";
  const std::string bump = "{\"type\":\"bump\",\"length\":5,\"height\":0.5,\"width\":10}";
  const std::string pipe = "{\"type\":\"pipe\",\"length\":30,\"height\":2.5,\"width\":10}";
  const std::string plank = "{\"type\":\"plank\",\"length\":20,\"width\":3.5}";
  const Track t = level_track::parse_track(level_with(bank + "," + bump + "," + pipe + "," + plank),
                                           "good.json");
  ASSERT_EQ(t.pieces.size(), 6u);
  EXPECT_EQ(t.theme, Theme::Night);
  EXPECT_EQ(t.pieces[1].bank, 15.f);
  EXPECT_EQ(t.pieces[2].type, PieceType::Bump);
  EXPECT_EQ(t.pieces[2].height, 0.5f);
  EXPECT_EQ(t.pieces[3].type, PieceType::Pipe);
  EXPECT_EQ(t.pieces[4].type, PieceType::Plank);
  // Without a theme a level stands in the harbour (older files load as before).
  std::string plain = level_with(plank);
  plain.erase(plain.find("\"theme\":\"night\","), 16);
  EXPECT_EQ(level_track::parse_track(plain, "plain.json").theme, Theme::Harbour);

  struct Case {
    std::string doc, message;
  };
  const Case cases[] = {
      {level_with("{\"type\":\"curve\",\"angle\":90,\"radius\":30,\"segments\":10,\"width\":10,"
                  "\"bank\":80}"),
       "bad.json: pieces[1].bank: must be from 0 to 50 (/pieces/1/bank, line 4"},
      {level_with("{\"type\":\"bump\",\"length\":2,\"height\":1.5,\"width\":10}"),
       "bad.json: pieces[1].height: steeper than 1 in 2 (/pieces/1/height, line 4"},
      {level_with("{\"type\":\"bump\",\"length\":8,\"width\":10}"),
       "bad.json: pieces[1].height: missing"},
      {level_with("{\"type\":\"pipe\",\"length\":30,\"height\":1e6,\"width\":10}"),
       "bad.json: pieces[1].height: must be greater than 0 and at most 8 (/pieces/1/height"},
      {level_with("{\"type\":\"plank\",\"length\":0,\"width\":3}"),
       "bad.json: pieces[1].length: must be greater than 0"},
      {level_with(plank, "\"moon\""), "bad.json: theme: unknown theme \"moon\" (/theme, line 1"},
      {level_with(plank, "7"), "bad.json: theme: must be a string (/theme, line 1"},
  };
  for (const Case& c : cases) {
    const std::string msg = refusal(c.doc);
    EXPECT_EQ(msg.rfind(c.message, 0), 0u) << msg;
  }
}

class BuiltPieces : public ::testing::Test {
 protected:
  void build(const std::string& pieces) {
    eng_.set_prefs(&prefs_);
    track_ = level_track::parse_track(level_with(pieces), "t.json");
    eng_.register_scene(1, [this](engine::Scene& s) {
      engine::GameObject& root = s.engine().create_object("Level");
      level_track::build(root, track_);
    });
    eng_.load_scene_now(1);
    std::vector<engine::GameObject*> roots;
    eng_.roots(roots);
    root_ = roots.at(0);
  }
  engine::GameObject& road() { return *root_->find_child("Road"); }

  engine::MemorySaveStore prefs_;
  engine::Engine eng_;
  Track track_;
  engine::GameObject* root_ = nullptr;
};

TEST_F(BuiltPieces, ABankedTurnLeansIntoTheTurnEasedInAndOut) {
  for (float angle : {90.f, -90.f}) {
    SCOPED_TRACE(angle);
    build("{\"type\":\"curve\",\"angle\":" + std::to_string(angle) +
          ",\"radius\":30,\"segments\":10,\"width\":10,\"bank\":20}");
    // Pieces 2 … 11 are the curve's boxes. Leaning in: each box's up vector tips towards the
    // turn's centre, on the side the road turns to.
    std::vector<float> roll;
    for (int k = 2; k <= 11; ++k) {
      const engine::Transform& tr = road().find_child("Piece" + std::to_string(k))->transform();
      // The horizontal direction into the turn, at this box's heading.
      const glm::vec3 f = tr.forward();
      const glm::vec3 inward = (angle > 0 ? 1.f : -1.f) * glm::normalize(glm::vec3(f.z, 0.f, -f.x));
      roll.push_back(glm::degrees(std::asin(glm::dot(tr.up(), inward))));
    }
    EXPECT_NEAR(*std::max_element(roll.begin(), roll.end()), 20.f, 0.1f);
    EXPECT_GT(roll.front(), 0.f);
    EXPECT_LT(roll.front(), 20.f);  // eased in
    EXPECT_LT(roll.back(), 20.f);   // eased out
    // The centre line stays where the walk puts it: the top face's middle is on it.
    std::vector<level_track::Span> spans = level_track::walk(track_);
    const engine::Transform& mid = road().find_child("Piece6")->transform();
    const glm::vec3 top = mid.position() + mid.up() * 0.3f;
    EXPECT_LT(glm::distance(top, (spans[5].p0 + spans[5].p1) * 0.5f), 0.05f);
  }
}

TEST_F(BuiltPieces, BumpsRiseToTheirCrestAndPipeWallsStandOnBothSides) {
  build(
      "{\"type\":\"bump\",\"length\":6,\"height\":0.8,\"width\":10},"
      "{\"type\":\"pipe\",\"length\":30,\"height\":2.5,\"width\":10}");
  // The bump: up to the crest at its middle, 0.8 m above the road, and down again.
  engine::GameObject* up = road().find_child("Piece2Up");
  engine::GameObject* down = road().find_child("Piece2Down");
  ASSERT_TRUE(up && down);
  const float crest = std::max(up->transform().position().y, down->transform().position().y) + 0.3f;
  EXPECT_GT(crest, 40.f + 0.3f);
  EXPECT_LT(crest, 40.f + 0.8f + 0.05f);
  EXPECT_GT(up->transform().forward().y, 0.1f);
  EXPECT_LT(down->transform().forward().y, -0.1f);
  // The pipe: a wall on each side, rising outwards to about its height.
  engine::GameObject* left = road().find_child("Piece3WallL");
  engine::GameObject* right = road().find_child("Piece3WallR");
  ASSERT_TRUE(left && right);
  EXPECT_LT(left->transform().position().x, -5.f);
  EXPECT_GT(right->transform().position().x, 5.f);
  for (engine::GameObject* w : {left, right}) {
    const float top = w->transform().position().y +
                      w->transform().local_scale().x * 0.5f * std::sin(glm::radians(50.f));
    EXPECT_NEAR(top, 40.f + 2.5f, 0.5f);
  }
}

TEST_F(BuiltPieces, EveryColliderIsABoxAndSceneryHasNone) {
  build(
      "{\"type\":\"curve\",\"angle\":60,\"radius\":30,\"segments\":6,\"width\":10,\"bank\":12},"
      "{\"type\":\"bridge\",\"length\":30,\"width\":7},"
      "{\"type\":\"bump\",\"length\":5,\"height\":0.5,\"width\":10},"
      "{\"type\":\"pipe\",\"length\":30,\"height\":2.5,\"width\":10},"
      "{\"type\":\"plank\",\"length\":20,\"width\":3.5}");
  int solid = 0;
  std::vector<engine::GameObject*> stack{root_};
  while (!stack.empty()) {
    engine::GameObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->children()) stack.push_back(c.get());
    if (auto* box = o->get_component<engine::BoxCollider>()) solid += !box->is_trigger;
    EXPECT_EQ(o->get_component<engine::Collider>(), o->get_component<engine::BoxCollider>())
        << o->name();
  }
  EXPECT_GE(solid, 6 + 1 + 1 + 2 + 1 + 2 + 2);  // road boxes, bump halves, pipe walls
  for (const char* scenery : {"Pillars", "Props"}) {
    engine::GameObject* group = root_->find_child(scenery);
    ASSERT_NE(group, nullptr) << scenery;
    EXPECT_GT(group->child_count(), 0u) << scenery;
    std::vector<engine::GameObject*> s{group};
    while (!s.empty()) {
      engine::GameObject* o = s.back();
      s.pop_back();
      for (auto& c : o->children()) s.push_back(c.get());
      EXPECT_EQ(o->get_component<engine::Collider>(), nullptr) << o->name();
    }
  }
  // Pillars stand on the ground and hold the road up.
  engine::GameObject* pillar = root_->find_child("Pillars")->child(0);
  const float bottom =
      pillar->transform().position().y - pillar->transform().local_scale().y * 0.5f;
  EXPECT_NEAR(bottom, level_track::kGroundTop, 0.01f);
}

// The player's levels 1, 10 and 20 of the checkpoint list and 1 and 10 of the challenging list
// each stand in a world of their own look.
TEST(ThemedWorlds, KeyLevelsOfEachListLookDifferent) {
  auto theme = [](const char* name) {
    return level_track::load_track(game::content_dir(), name).theme;
  };
  const std::set<Theme> checkpoint = {theme("checkpoint_01"), theme("checkpoint_10"),
                                      theme("checkpoint_20")};
  EXPECT_EQ(checkpoint.size(), 3u);
  EXPECT_NE(theme("challenging_01"), theme("challenging_10"));
  // And the looks themselves differ: sky tint, fog and ground.
  for (int a = 0; a < level_track::kThemeCount; ++a)
    for (int b = a + 1; b < level_track::kThemeCount; ++b) {
      const auto& la = level_track::theme_look(static_cast<Theme>(a));
      const auto& lb = level_track::theme_look(static_cast<Theme>(b));
      EXPECT_GT(glm::distance(la.sky_tint, lb.sky_tint) + glm::distance(la.ground, lb.ground), 0.3f)
          << a << " " << b;
    }
}

class ThemedLevelScene : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    launch();
    frames(1);
  }
  void start_level(MainMenu::mode mode, int level) {
    MainMenu::myMode = mode;
    MainMenu::levelNo = level;
    MainMenu::carNumber = 1;
    eng().load_scene(game::kLevelSceneIndex);
    frames(1);
  }
};

TEST_F(ThemedLevelScene, ThePlayedLevelPutsItsWorldIntoTheSceneOnEveryLoad) {
  struct Case {
    MainMenu::mode mode;
    int level;
    const char* file;
  };
  const Case cases[] = {{MainMenu::checkpoint, 1, "checkpoint_01"},
                        {MainMenu::checkpoint, 10, "checkpoint_10"},
                        {MainMenu::checkpoint, 20, "checkpoint_20"},
                        {MainMenu::challenging, 1, "challenging_01"},
                        {MainMenu::challenging, 10, "challenging_10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Theme theme = level_track::load_track(game::content_dir(), c.file).theme;
    const auto& look = level_track::theme_look(theme);
    std::string sky_name;
    // Loads with different draws of the random sky all end on the level's own world.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
      eng().random().seed(seed);
      start_level(c.mode, c.level);
      const engine::RenderSettings& rs = eng().render_settings();
      ASSERT_TRUE(rs.skybox);
      if (sky_name.empty()) sky_name = rs.skybox->name();
      EXPECT_EQ(rs.skybox->name(), sky_name);
      EXPECT_EQ(rs.skybox->get_color("_SkyTint"), look.sky_tint);
      EXPECT_EQ(rs.fog_density, look.fog_density);
      EXPECT_EQ(rs.fog_color, look.fog_color);
      engine::GameObject* light = find("DirectionalLight");
      ASSERT_NE(light, nullptr);
      EXPECT_EQ(light->get_component<engine::Light>()->color, look.light_color);
      engine::GameObject* ground = find("FailZone");
      ASSERT_NE(ground, nullptr);
      EXPECT_EQ(ground->get_component<engine::MeshRenderer>()->shared_material()->color(),
                look.ground);
    }
  }
}

}  // namespace
}  // namespace level_test
