// What a driver sees standing on a level's road: the direction signs stand on the road's edges
// with their board over it (never a bar hanging in the air), and their chevrons are on the
// board's face towards the oncoming car; the mirror pad lies on the road inside a low frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "game/fx/Sheesha.h"
#include "game/fx/fx_setup.h"
#include "game/game.h"
#include "game/track/track_builder.h"
#include "game/track/track_data.h"

namespace level_test {
namespace {

// A box's lowest and highest world y (Visual boxes: the unit cube scaled and turned).
void y_extent(const engine::GameObject& o, float& lo, float& hi) {
  const auto* r = o.get_component<engine::MeshRenderer>();
  ASSERT_NE(r, nullptr) << o.name();
  glm::vec3 mn, mx;
  r->world_bounds(mn, mx);
  lo = mn.y;
  hi = mx.y;
}

// `p` in the local frame of `o`.
glm::vec3 local(const engine::GameObject& o, glm::vec3 p) {
  const engine::Transform& t = o.transform();
  return glm::inverse(t.rotation()) * (p - t.position());
}

TEST(LevelSigns, EveryArrowSignStandsOnTheRoadWithItsChevronsFacingTheCar) {
  for (const std::string& file : level_track::all_level_files()) {
    SCOPED_TRACE(file);
    engine::MemorySaveStore prefs;
    engine::Engine eng;
    eng.set_prefs(&prefs);
    const level_track::Track track = level_track::load_track(game::content_dir(), file);
    eng.register_scene(1, [&track](engine::Scene& s) {
      level_track::build(s.engine().create_object("Level"), track);
    });
    eng.load_scene_now(1);
    std::vector<engine::GameObject*> roots;
    eng.roots(roots);
    engine::GameObject* root = roots.at(0);
    for (const char* name : {"arrow1", "arrow2"}) {
      SCOPED_TRACE(name);
      engine::GameObject* sign = root->find_child(name);
      ASSERT_NE(sign, nullptr);
      sign->set_active(true);
      engine::GameObject* board = sign->find_child("Board");
      engine::GameObject* posts[2] = {sign->find_child("PostL"), sign->find_child("PostR")};
      ASSERT_TRUE(board && posts[0] && posts[1]);
      float board_lo = 0.f, board_hi = 0.f;
      y_extent(*board, board_lo, board_hi);
      // Straight down from the board's middle: the road, with room for a car between.
      engine::RaycastHit hit;
      const glm::vec3 under =
          board->transform().position() - glm::vec3(0.f, board_hi - board_lo, 0.f) * 0.5f;
      ASSERT_TRUE(eng.physics().raycast(under, {0.f, -1.f, 0.f}, 6.f, hit));
      const float road = hit.point.y;
      EXPECT_GT(board_lo - road, 2.f);
      EXPECT_LT(board_hi - road, 5.f);
      // Each post reaches from the road's height up to the board, beside the road.
      for (engine::GameObject* post : posts) {
        float lo = 0.f, hi = 0.f;
        y_extent(*post, lo, hi);
        EXPECT_NEAR(lo, road, 0.1f) << post->name();
        EXPECT_GE(hi, board_hi - 0.01f) << post->name();
      }
      // Three chevrons, each within the board and just in front of its face towards the car.
      const glm::vec3 half = board->transform().local_scale() * 0.5f;
      for (const char* c : {"one", "two", "three"}) {
        engine::GameObject* chevron = sign->find_child(c);
        ASSERT_NE(chevron, nullptr) << c;
        ASSERT_EQ(chevron->child_count(), 2u) << c;
        for (std::size_t i = 0; i < 2; ++i) {
          // The arm's eight corners (its parents are not scaled).
          const engine::Transform& t = chevron->child(i)->transform();
          for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f,
                                   k & 4 ? 0.5f : -0.5f);
            const glm::vec3 p =
                local(*board, t.position() + t.rotation() * (corner * t.local_scale()));
            EXPECT_LT(std::abs(p.x), half.x) << c;
            EXPECT_LT(std::abs(p.y), half.y) << c;
            EXPECT_LT(p.z, -half.z + 0.01f) << c;  // the car comes from -z
            EXPECT_GT(p.z, -half.z - 0.2f) << c;
          }
        }
        // The two arms meet at the top: a chevron pointing up the board, that is ahead.
        const glm::vec3 a = local(*board, chevron->child(0)->transform().position());
        const glm::vec3 b = local(*board, chevron->child(1)->transform().position());
        EXPECT_LT(a.x * b.x, 0.f) << c;
        EXPECT_GT(chevron->child(0)->transform().right().y * (a.x < 0.f ? 1.f : -1.f), 0.2f) << c;
      }
    }
  }
}

TEST(LevelMirrorPad, TheGlassLiesOnTheRoadInsideALowFrameOnEverySide) {
  engine::MemorySaveStore prefs;
  engine::Engine eng;
  eng.set_prefs(&prefs);
  const level_track::Track track = level_track::load_track(game::content_dir(), "checkpoint_01");
  eng.register_scene(1, [&track](engine::Scene& s) {
    engine::GameObject& root = s.engine().create_object("Level");
    level_track::build(root, track);
    fx::dress_level(root, true);
  });
  eng.load_scene_now(1);
  std::vector<engine::GameObject*> roots;
  eng.roots(roots);
  engine::GameObject* pad = roots.at(0)->find_child("MirrorPad");
  engine::GameObject* frame = roots.at(0)->find_child("MirrorFrame");
  ASSERT_TRUE(pad && frame);
  EXPECT_NE(pad->get_component<Sheesha>(), nullptr);
  const engine::Transform& glass = pad->transform();
  engine::RaycastHit hit;
  ASSERT_TRUE(eng.physics().raycast(glass.position() + glm::vec3(0.f, 1.f, 0.f), {0.f, -1.f, 0.f},
                                    2.f, hit));
  const float road = hit.point.y;
  EXPECT_GT(glass.position().y, road);
  EXPECT_LT(glass.position().y, road + 0.05f);
  // Each bar, in the glass's frame: outside its edge on one side, its top above the glass and
  // low enough for a car to roll over, its foot not above the road.
  const glm::vec2 half{glass.local_scale().x * 0.5f, glass.local_scale().z * 0.5f};
  struct Side {
    const char* name;
    glm::vec2 outward;
  };
  const Side sides[] = {
      {"Left", {-1.f, 0.f}}, {"Right", {1.f, 0.f}}, {"Near", {0.f, -1.f}}, {"Far", {0.f, 1.f}}};
  for (const Side& side : sides) {
    SCOPED_TRACE(side.name);
    engine::GameObject* bar = frame->find_child(side.name);
    ASSERT_NE(bar, nullptr);
    const engine::Transform& t = bar->transform();
    const glm::vec3 c = glm::inverse(glass.rotation()) * (t.position() - glass.position());
    const glm::vec3 size = t.local_scale();
    const float inner = glm::dot(glm::vec2(c.x, c.z), side.outward) -
                        0.5f * (side.outward.x != 0.f ? size.x : size.z);
    const float edge = glm::dot(half, glm::abs(side.outward));
    EXPECT_NEAR(inner, edge, 0.01f);
    // It runs the glass's whole length on that side.
    const float along = side.outward.x != 0.f ? size.z : size.x;
    EXPECT_GE(along,
              2.f * glm::dot(half, glm::vec2(std::abs(side.outward.y), std::abs(side.outward.x))) -
                  0.01f);
    const float top = t.position().y + size.y * 0.5f;
    const float foot = t.position().y - size.y * 0.5f;
    EXPECT_GT(top, glass.position().y + 0.02f);
    EXPECT_LT(top, road + 0.12f);
    EXPECT_LE(foot, road);
  }
}

}  // namespace
}  // namespace level_test
