// What a driver sees standing on a level's road: the direction signs stand on posts beside the
// road (never a bar hanging in the air, nor a board in the chase camera's way), their chevrons
// on the boards' faces towards the oncoming car; the mirror pad lies on the road inside a low
// frame.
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
#include "vehicle/vehicle.h"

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

// One level file built into an engine of its own, as the level scene builds it.
struct BuiltLevel {
  explicit BuiltLevel(const std::string& file)
      : track(level_track::load_track(game::content_dir(), file)) {
    eng.set_prefs(&prefs);
    eng.register_scene(1, [this](engine::Scene& s) {
      level_track::build(s.engine().create_object("Level"), track);
    });
    eng.load_scene_now(1);
  }
  engine::GameObject& root() {
    std::vector<engine::GameObject*> roots;
    eng.roots(roots);
    return *roots.at(0);
  }
  engine::MemorySaveStore prefs;
  engine::Engine eng;
  level_track::Track track;
};

// `p` in the local frame of `o`.
glm::vec3 local(const engine::GameObject& o, glm::vec3 p) {
  const engine::Transform& t = o.transform();
  return glm::inverse(t.rotation()) * (p - t.position());
}

TEST(LevelSigns, EveryArrowSignStandsBesideTheRoadWithItsChevronsFacingTheCar) {
  for (const std::string& file : level_track::all_level_files()) {
    SCOPED_TRACE(file);
    BuiltLevel level(file);
    engine::Engine& eng = level.eng;
    engine::GameObject* root = &level.root();
    for (const char* name : {"arrow1", "arrow2"}) {
      SCOPED_TRACE(name);
      engine::GameObject* sign = root->find_child(name);
      ASSERT_NE(sign, nullptr);
      sign->set_active(true);
      // The sign's origin is on the road's centre line.
      engine::RaycastHit hit;
      ASSERT_TRUE(eng.physics().raycast(sign->transform().position() + glm::vec3(0.f, 1.f, 0.f),
                                        {0.f, -1.f, 0.f}, 2.f, hit));
      const float road = hit.point.y;
      std::vector<engine::GameObject*> boards;
      for (const char* side : {"L", "R"}) {
        engine::GameObject* board = sign->find_child(std::string("Board") + side);
        engine::GameObject* post = sign->find_child(std::string("Post") + side);
        ASSERT_TRUE(board && post) << side;
        boards.push_back(board);
        float board_lo = 0.f, board_hi = 0.f, lo = 0.f, hi = 0.f;
        y_extent(*board, board_lo, board_hi);
        y_extent(*post, lo, hi);
        // The post stands on the road's height and holds the board up, at a driver's eye.
        EXPECT_NEAR(lo, road, 0.1f) << side;
        EXPECT_GE(hi, board_hi - 0.01f) << side;
        EXPECT_GT(board_lo - road, 1.f) << side;
        EXPECT_LT(board_hi - road, 4.f) << side;
        // Beside the road, not over it (where the chase camera rides): nothing of the road
        // just under the board's inner end.
        const engine::Transform& t = board->transform();
        const float inner = std::abs(local(*sign, t.position()).x) - t.local_scale().x * 0.5f;
        const glm::vec3 inner_foot =
            sign->transform().position() +
            sign->transform().rotation() *
                glm::vec3(local(*sign, t.position()).x > 0.f ? inner : -inner, board_lo - road,
                          0.f);
        EXPECT_FALSE(
            eng.physics().raycast(inner_foot, {0.f, -1.f, 0.f}, board_lo - road + 0.5f, hit))
            << side;
      }
      // Three chevrons, each arm on one of the boards, just in front of its face towards the
      // car; each lights a chevron on both boards.
      for (const char* c : {"one", "two", "three"}) {
        engine::GameObject* chevron = sign->find_child(c);
        ASSERT_NE(chevron, nullptr) << c;
        ASSERT_EQ(chevron->child_count(), 4u) << c;
        int on_board[2] = {0, 0};
        for (std::size_t i = 0; i < chevron->child_count(); ++i) {
          const engine::Transform& t = chevron->child(i)->transform();
          for (std::size_t b = 0; b < boards.size(); ++b) {
            const glm::vec3 half = boards[b]->transform().local_scale() * 0.5f;
            bool inside = true;
            // The arm's eight corners (its parents are not scaled).
            for (int k = 0; k < 8; ++k) {
              const glm::vec3 corner(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f,
                                     k & 4 ? 0.5f : -0.5f);
              const glm::vec3 p =
                  local(*boards[b], t.position() + t.rotation() * (corner * t.local_scale()));
              inside = inside && std::abs(p.x) < half.x && std::abs(p.y) < half.y &&
                       p.z < -half.z + 0.01f && p.z > -half.z - 0.2f;  // the car comes from -z
            }
            if (!inside) continue;
            ++on_board[b];
            // The arms meet at the top: left of the board's middle an arm rises to the right,
            // right of it to the left (a chevron pointing up the board, that is ahead).
            const float x = local(*boards[b], t.position()).x;
            EXPECT_GT(t.right().y * (x < 0.f ? 1.f : -1.f), 0.2f) << c;
          }
        }
        EXPECT_EQ(on_board[0], 2) << c;
        EXPECT_EQ(on_board[1], 2) << c;
      }
    }
  }
}

// The gates' banners span the road above the chase camera's path: a banner at the camera's height
// sweeps through the picture as the car drives under it.
TEST(LevelGates, EveryBannerAcrossTheRoadIsAboveTheChaseCamera) {
  for (const std::string& file : level_track::all_level_files()) {
    SCOPED_TRACE(file);
    BuiltLevel level(file);
    engine::Engine& eng = level.eng;
    const float camera_height =
        eng.create_object("Camera").add_component<vehicle::ChaseCamera>().height;
    int gates = 0;
    for (const auto& g : level.root().children()) {
      if (!g->compare_tag("checkpoint") && !g->compare_tag("half") && !g->compare_tag("complete"))
        continue;
      SCOPED_TRACE(g->name());
      engine::GameObject* banner = g->find_child("Flag");
      if (!banner) banner = g->find_child("Banner");
      ASSERT_NE(banner, nullptr);
      ++gates;
      engine::RaycastHit hit;
      ASSERT_TRUE(eng.physics().raycast(g->transform().position(), {0.f, -1.f, 0.f}, 3.f, hit));
      float lo = 0.f, hi = 0.f;
      y_extent(*banner, lo, hi);
      // The car's body stands up to a metre above the road; the camera rides above that.
      EXPECT_GT(lo - hit.point.y, 1.f + camera_height + 0.5f);
    }
    EXPECT_GE(gates, 3);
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
