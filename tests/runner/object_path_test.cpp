// Object paths resolved against a small scene built in code.
#include "app/runner/object_path.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "tests/runner/fixture_game.h"

namespace runner {
namespace {

// Installs the fixture into a bare engine, without a session, so paths are resolved directly
// against scene 0. The store is declared before the engine and so is destroyed after it, which
// keeps the pointer given to set_prefs valid for the engine's whole life.
class ObjectPathTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::reset();
    engine_.set_prefs(&store_);
    fixture::binding().install(engine_);
  }
  engine::MemorySaveStore store_;
  engine::Engine engine_;
};

// Positions after # count from 0 among the children: under Menu, Title is #0 and Play #1, so
// "Menu/#2" is Locked. The expected value is the full path of the object found, which tells the
// two Play objects apart.
TEST_F(ObjectPathTest, ResolvesToExactlyOneObject) {
  struct Case {
    const char* path;
    const char* resolved;  // path_of the object, or nullptr when it must fail
    const char* error;     // part of the error
  };
  const Case cases[] = {
      {"Menu/Play", "/Canvas/Menu/Play", ""},
      {"Canvas/Play", "/Canvas/Menu/Play", ""},  // any depth below the previous name
      {"Title", "/Canvas/Menu/Title", ""},
      {"Menu/#2", "/Canvas/Menu/Locked", ""},
      {"/Canvas/#0/#4/Inner", "/Canvas/Menu/Group/Inner", ""},
      {"Hidden", "/Canvas/Menu/Hidden", ""},  // inactive objects are found too
      {"Services", "/Services", ""},          // surviving objects as well
      {"/World/Play", "/World/Play", ""},
      {"Sign/Label", "/World/Sign/Label", ""},
      {"Play", nullptr, "matches 2 objects"},
      {"/Menu", nullptr, "matches no object"},  // anchored: Menu is not a root
      {"Menu/#9", nullptr, "matches no object"},
      {"Nothing/Play", nullptr, "matches no object"},
      {"World/Title", nullptr, "matches no object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ObjectPath p;
    std::string err;
    ASSERT_TRUE(parse_object_path(c.path, p, err)) << err;
    engine::GameObject* o = resolve_object(engine_, p, err);
    if (c.resolved) {
      ASSERT_NE(o, nullptr) << err;
      EXPECT_EQ(path_of(*o), c.resolved);
    } else {
      // A path with no match and a path with several both give nullptr; only the error text tells
      // them apart.
      EXPECT_EQ(o, nullptr);
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
      EXPECT_NE(err.find(c.path), std::string::npos) << "the error names the path: " << err;
    }
  }
}

TEST_F(ObjectPathTest, AmbiguityBelowIsResolvedByLaterNames) {
  // "Play" alone is ambiguous, but only one "Play" lies under "Menu".
  ObjectPath p;
  std::string err;
  ASSERT_TRUE(parse_object_path("Play", p, err));
  std::vector<engine::GameObject*> all;
  match_objects(engine_, p, all);
  EXPECT_EQ(all.size(), 2u);
  ASSERT_TRUE(parse_object_path("Menu/Play", p, err));
  // Reuses the vector that still holds two matches. A size of 1 shows that match_objects replaces
  // the contents instead of appending to them.
  match_objects(engine_, p, all);
  EXPECT_EQ(all.size(), 1u);
}

// One parsed path is resolved before and after a load, so a path holds names and no object
// pointers. The load takes effect in step_frame; then Level appears, Title is gone with scene 0,
// and Services is still found as a root.
TEST_F(ObjectPathTest, FollowsSceneLoads) {
  ObjectPath p;
  std::string err;
  ASSERT_TRUE(parse_object_path("Level", p, err));
  EXPECT_EQ(resolve_object(engine_, p, err), nullptr);
  engine_.load_scene(1);
  engine_.step_frame(1.f / 60.f);
  EXPECT_NE(resolve_object(engine_, p, err), nullptr) << err;
  ASSERT_TRUE(parse_object_path("Title", p, err));
  EXPECT_EQ(resolve_object(engine_, p, err), nullptr);
  ASSERT_TRUE(parse_object_path("/Services", p, err));
  EXPECT_NE(resolve_object(engine_, p, err), nullptr) << err;
}

TEST(ParseObjectPath, SegmentsAndAnchor) {
  ObjectPath p;
  std::string err;
  ASSERT_TRUE(parse_object_path("/A/#3/B c", p, err)) << err;
  EXPECT_TRUE(p.anchored);
  ASSERT_EQ(p.segments.size(), 3u);
  EXPECT_EQ(p.segments[0].name, "A");
  EXPECT_EQ(p.segments[1].child_index, 3);
  EXPECT_EQ(p.segments[2].name, "B c");
  // Each bad path breaks one rule: no segments, an empty name, a child position without a parent,
  // or a position that is not made of digits alone.
  for (const char* bad : {"", "/", "A/", "A//B", "#0", "A/#", "A/#-1", "A/#1x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_object_path(bad, p, err));
  }
}

}  // namespace
}  // namespace runner
