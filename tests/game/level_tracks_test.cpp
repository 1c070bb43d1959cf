// The level track files: every one loads and meets the rules, broken documents are refused
// with the file and the field named, and difficulty grows along each list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/game.h"
#include "game/track/track_builder.h"
#include "game/track/track_data.h"
#include "game/track/track_route.h"

namespace level_test {
namespace {

using level_track::ItemType;
using level_track::PieceType;
using level_track::Track;

// Difficulty figures of one track.
struct Figures {
  float length = 0.f;
  float longest_gap = 0.f;
  // Starts far above a real width, so the first road piece replaces it.
  float narrowest = 1e9f;
  int fires = 0;
  int checkpoints = 0;
  int pieces = 0;
};

// Sums a track up in one pass over its pieces and one over its items. The difficulty test compares
// these figures between levels, and the built-track test uses them as the expected object counts.
Figures figures(const Track& t) {
  Figures f;
  // Called only for the total length it writes through the pointer; the returned spans are not
  // needed here.
  level_track::walk(t, &f.length);
  f.pieces = static_cast<int>(t.pieces.size());
  for (const auto& p : t.pieces) {
    if (p.type == PieceType::Gap) f.longest_gap = std::max(f.longest_gap, p.length);
    // A gap has no road surface, so its width must not count as the narrowest place.
    if (p.type != PieceType::Gap) f.narrowest = std::min(f.narrowest, p.width);
  }
  for (const auto& i : t.items) {
    // The comparison adds 1 or 0.
    f.fires += i.type == ItemType::Fire;
    f.checkpoints += i.type == ItemType::Checkpoint;
  }
  return f;
}

Track load(const std::string& name) { return level_track::load_track(game::content_dir(), name); }

TEST(LevelTracks, EveryLevelFileLoadsWithTheRequiredItems) {
  const auto files = level_track::all_level_files();
  // Checked with ASSERT, so an empty or short list stops the test here and cannot pass by looping
  // over too little.
  ASSERT_EQ(files.size(), 32u);
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const Track t = load(name);
    // The name inside the document has to match the file name it was loaded by.
    EXPECT_EQ(t.name, name);
    const Figures f = figures(t);
    EXPECT_GE(f.checkpoints, 2);
    // Stricter than the parser, which accepts the two-point routes of the small documents further
    // down.
    EXPECT_GE(t.route.size(), 20u);
    // The route starts at the start pose and ends past the finish trigger.
    float total = 0.f;
    // walk lays the pieces end to end as spans; sample then turns a distance along the road into a
    // position and a heading.
    const auto spans = level_track::walk(t, &total);
    glm::vec3 finish{0.f};
    float yaw = 0.f;
    for (const auto& i : t.items)
      if (i.type == ItemType::Complete) {
        // Without a sampled point, finish would stay at the origin and the comparisons below would
        // mean nothing.
        ASSERT_TRUE(level_track::sample(spans, i.at, finish, yaw));
      }
    EXPECT_LT(glm::distance(t.route.front().position, t.start), 2.f);
    const glm::vec3 d = t.route.back().position - finish;
    // A positive dot product puts the last route point ahead of the finish in the road's own
    // direction. With heading 0, a finish at z 60 and a last point at z 70, it is 10. Height is
    // left out, so a slope does not affect it.
    EXPECT_GT(glm::dot(glm::vec2(d.x, d.z),
                       glm::vec2(level_track::forward_of(yaw).x, level_track::forward_of(yaw).z)),
              0.f);
    // Every road piece stays well above the fail zone of the level scene (y = -40).
    for (const auto& sp : spans) EXPECT_GT(std::min(sp.p0.y, sp.p1.y), 0.f);
  }
}

TEST(LevelTracks, DifficultyGrowsAlongEachListAndChallengingIsHarder) {
  auto list = [](const char* prefix, int n) {
    std::vector<Figures> out;
    char buf[32];
    for (int i = 1; i <= n; ++i) {
      // The two-digit number matches the file names, as in checkpoint_01.
      std::snprintf(buf, sizeof buf, "%s_%02d", prefix, i);
      out.push_back(figures(load(buf)));
    }
    return out;
  };
  const auto cp = list("checkpoint", 20);
  const auto ch = list("challenging", 10);
  for (const auto* l : {&cp, &ch}) {
    // The lists have even lengths, 20 and 10, so both halves hold the same number of levels and
    // their sums compare fairly.
    const std::size_t half = l->size() / 2;
    float first_len = 0.f, last_len = 0.f;
    for (std::size_t i = 0; i < half; ++i) first_len += (*l)[i].length;
    for (std::size_t i = half; i < l->size(); ++i) last_len += (*l)[i].length;
    // Only the halves are compared, so a single level may be shorter than the one before it as
    // long as the later half is over 20 percent longer in total.
    EXPECT_GT(last_len, first_len * 1.2f);
    // Gaps and widths are compared between the first and last level only, and equal values pass.
    EXPECT_GE(l->back().longest_gap, l->front().longest_gap);
    EXPECT_LE(l->back().narrowest, l->front().narrowest);
    // Fire from the middle of the list on, none before.
    for (std::size_t i = 0; i < l->size(); ++i) EXPECT_EQ((*l)[i].fires > 0, i >= half) << i;
  }
  // The two lists are compared at their ends, first level with first and last with last.
  EXPECT_GT(ch.front().length, cp.front().length);
  EXPECT_GT(ch.back().length, cp.back().length);
  EXPECT_LT(ch.back().narrowest, cp.back().narrowest);
}

TEST(LevelTracks, BrokenDocumentsNameTheFileAndTheField) {
  // The first straight covers 0 to 40, the gap 40 to 44 and the last straight 44 to 74, so the
  // items at 10, 20, 50 and 60 all lie on road.
  const std::string good = R"({"name":"t","object":"L","start":{"position":[0,40,0],"yaw":0},
    "pieces":[{"type":"straight","length":40,"width":10},{"type":"gap","length":4,"drop":1},
              {"type":"straight","length":30,"width":10}],
    "items":[{"type":"checkpoint","at":10},{"type":"checkpoint","at":50},
             {"type":"half","at":20},{"type":"complete","at":60}],
    "route":[[0,40,0,40],[0,40,70,40]]})";
  // The unchanged document has to pass, or the cases below could be refused for a fault that is
  // not theirs.
  EXPECT_NO_THROW(level_track::parse_track(good, "good.json"));
  struct Case {
    std::string from, to, field;
  };
  // Each case makes one change. An item at 42 falls into the gap and one at 500 lies past the end
  // at 74. Taking out a checkpoint leaves a single one, which is reported for the whole items
  // list, and a trailing comma spoils the whole document.
  const Case cases[] = {
      {R"("length":40,)", R"("length":-4,)", "pieces[0].length"},
      {R"("length":40,)", "", "pieces[0].length"},
      {R"({"type":"gap")", R"({"type":"loop")", "pieces[1].type"},
      {R"("width":10},{"type":"gap")", R"("width":"wide"},{"type":"gap")", "pieces[0].width"},
      {R"({"type":"half","at":20})", R"({"type":"half","at":42})", "items[2].at"},
      {R"({"type":"half","at":20})", R"({"type":"half","at":500})", "items[2].at"},
      {R"({"type":"checkpoint","at":50},)", "", "items"},
      {R"("yaw":0)", R"("yaw":"north")", "start.yaw"},
      {R"("position":[0,40,0])", R"("position":[0,40])", "start.position"},
      {R"([0,40,70,40])", R"([0,40,70,0])", "route[1]"},
      {R"("object":"L",)", "", "object"},
      {R"("name":"t")", R"("name":"t",)", "(document)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::string doc = good;
    // Only the first match is replaced, so a search text carries enough of its surroundings to hit
    // the intended piece.
    const auto at = doc.find(c.from);
    ASSERT_NE(at, std::string::npos);
    doc.replace(at, c.from.size(), c.to);
    try {
      level_track::parse_track(doc, "broken.json");
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      // rfind with position 0 tests for a prefix. The colon after the field makes the match exact:
      // items does not accept a message about items[2].at.
      EXPECT_EQ(msg.rfind("broken.json: " + c.field + ":", 0), 0u) << msg;
    }
  }
  try {
    level_track::load_track("/nonexistent", "checkpoint_01");
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("checkpoint_01.json"), std::string::npos);
  }
}

// A small valid level, one member per line (the line numbers below count on it).
std::string small_level(const std::string& extra_pieces = "") {
  // The extra pieces go in after the fourth piece and on its line, so they must begin with a comma
  // and hold no line break; otherwise the line numbers expected below would shift.
  return "{\"name\":\"t\",\"object\":\"L\",\n"                                             // 1
         "\"start\":{\"position\":[0,40,0],\n"                                             // 2
         "\"yaw\":0},\n"                                                                   // 3
         "\"pieces\":[{\"type\":\"straight\",\"length\":40,\"width\":10},\n"               // 4
         "{\"type\":\"gap\",\"length\":4,\"drop\":1},\n"                                   // 5
         "{\"type\":\"curve\",\"angle\":30,\"radius\":20,\"segments\":4,\"width\":10},\n"  // 6
         "{\"type\":\"straight\",\"length\":30,\"width\":10}" +
         extra_pieces +
         "],\n"  // 7
         "\"items\":[{\"type\":\"checkpoint\",\"at\":10},{\"type\":\"checkpoint\",\"at\":50},\n"
         "{\"type\":\"half\",\"at\":20},{\"type\":\"complete\",\"at\":60},\n"  // 9
         "{\"type\":\"coin\",\"at\":30,\"offset\":1}],\n"                      // 10
         "\"route\":[[0,40,0,40],\n"                                           // 11
         "[0,40,70,40]]}\n";                                                   // 12
}

// Returns the parser's message, or the word accepted, so both outcomes can be compared as plain
// strings. Only runtime_error is caught; another exception type fails the test.
std::string refusal(const std::string& doc) {
  try {
    level_track::parse_track(doc, "bad.json");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "accepted";
}

TEST(LevelTracks, AbsurdValuesAreRefusedWithTheFieldAndItsPlaceInTheFile) {
  ASSERT_EQ(refusal(small_level()), "accepted");
  struct Case {
    std::string from, to;
    std::string message;  // the whole start of the message
  };
  // Several numbers are chosen for how they overflow. 1e39 fits a double but not a float, so it is
  // reported as not finite for its field. 1e999 does not even fit a double, so the document as a
  // whole is refused as JSON. 9e6 is a normal float and fails only the world bounds. Limits also
  // depend on the piece: a straight may be 200 long, a gap only 50.
  const Case cases[] = {
      {"[0,40,0],", "[0,1e39,0],",
       "bad.json: start.position[1]: must be finite (/start/position/1, line 2"},
      {"[0,40,0],", "[0,40,9e6],",
       "bad.json: start.position: (0, 40, 9e+06) is outside the world: x and z within -1500 .. "
       "1500, y from -30 to 500 (/start/position, line 2, column 21)"},
      {"[0,40,0],", "[0,-100,0],", "bad.json: start.position: (0, -100, 0) is outside the world"},
      {"\"yaw\":0}", "\"yaw\":1e30}",
       "bad.json: start.yaw: must be from -360 to 360 (/start/yaw, line 3, column 7)"},
      {"\"length\":40,", "\"length\":1e9,",
       "bad.json: pieces[0].length: must be greater than 0 and at most 200 (/pieces/0/length, line "
       "4"},
      {"\"width\":10},", "\"width\":1e6},",
       "bad.json: pieces[0].width: must be greater than 0 and at most 50 (/pieces/0/width, line 4"},
      {"\"drop\":1}", "\"drop\":1e4}",
       "bad.json: pieces[1].drop: must be from -50 to 50 (/pieces/1/drop, line 5"},
      {"\"length\":4,", "\"length\":400,",
       "bad.json: pieces[1].length: must be greater than 0 and at most 50"},
      {"\"radius\":20", "\"radius\":1e7",
       "bad.json: pieces[2].radius: must be greater than 0 and at most 500 (/pieces/2/radius, line "
       "6"},
      {"\"offset\":1}", "\"offset\":1e6}",
       "bad.json: items[4].offset: must be from -25 to 25 (/items/4/offset, line 10"},
      {"[0,40,70,40]]", "[0,40,1e300,40]]",
       "bad.json: route[1][2]: must be finite (/route/1/2, line 12, column 7)"},
      {"[0,40,70,40]]", "[0,40,7000,40]]",
       "bad.json: route[1]: (0, 40, 7000) is outside the world: x and z within -1500 .. 1500, y "
       "from -30 to 500 (/route/1, line 12, column 1)"},
      {"[0,40,70,40]]", "[0,40,70,4000]]",
       "bad.json: route[1][3]: must be greater than 0 and at most 400 (/route/1/3, line 12"},
      {"[0,40,70,40]]", "[0,40,70,1e99]]", "bad.json: route[1][3]: must be finite"},
      {"\"yaw\":0},", "\"yaw\":0,},",
       "bad.json: (document): not valid JSON (line 3, column 9, byte"},
      {"\"yaw\":0}", "\"yaw\":1e999}", "bad.json: (document): not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string doc = small_level();
    // The comma in a search text such as length 4 matters, since it keeps the gap's length from
    // matching the 40 of the first straight.
    const auto at = doc.find(c.from);
    ASSERT_NE(at, std::string::npos);
    doc.replace(at, c.from.size(), c.to);
    const std::string msg = refusal(doc);
    EXPECT_EQ(msg.rfind(c.message, 0), 0u) << msg;
  }
}

TEST(LevelTracks, OversizedLevelsAreRefused) {
  // Puts a comma before each copy, which is the form small_level needs for its extra pieces.
  auto pieces = [](int n, const char* piece) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(",") + piece;
    return s;
  };
  const char* kStraight = R"({"type":"straight","length":30,"width":10})";
  // One degree at radius 20 is only about 0.35 m of road but 64 boxes, so forty of these reach the
  // box limit long before the world's edge.
  const char* kCurve = R"({"type":"curve","angle":1,"radius":20,"segments":64,"width":10})";
  struct Case {
    std::string doc;
    std::string message;
  };
  // The piece numbers can be worked out. The base has 6 boxes; 31 curves bring it to 1990 and the
  // 32nd, pieces[35], to 2054. After the 30 degree curve the base road ends near z 80 and each
  // added straight gains about 26, so the 55th, pieces[58], crosses 1500. Trailing spaces are
  // valid JSON, so the last document fails for its size alone.
  const Case cases[] = {
      // 300 pieces at most (the document has four before these).
      {small_level(pieces(297, R"({"type":"straight","length":1,"width":10})")),
       "bad.json: pieces: more than 300 pieces (301) (/pieces, line 4"},
      // Curves build a box per segment: 2000 boxes at most.
      {small_level(pieces(40, kCurve)),
       "bad.json: pieces[35]: the track needs more than 2000 road boxes (/pieces/35"},
      // A road that runs off the world: the fail zone would not catch a fall there.
      {small_level(pieces(60, kStraight)), "bad.json: pieces[58]: the road reaches ("},
      {small_level() + std::string(level_track::limits::kFileBytes, ' '),
       "bad.json: (document): larger than 256 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string msg = refusal(c.doc);
    EXPECT_EQ(msg.rfind(c.message, 0), 0u) << msg;
  }
}

TEST(LevelTracks, CheckLevelsNamesTheFirstMissingOrBrokenFile) {
  std::string error;
  // The shipped levels must pass first, because the copies made from them are the starting point
  // for the failures below.
  ASSERT_TRUE(level_track::check_levels(game::content_dir(), error)) << error;

  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("stuntcar-levels-" + std::to_string(::getpid()));
  // Leftovers of an aborted run have to go, since copy_file fails on a file that already exists.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "levels");
  for (const std::string& name : level_track::all_level_files())
    std::filesystem::copy_file(game::content_dir() + "/levels/" + name + ".json",
                               dir / "levels" / (name + ".json"));
  std::filesystem::remove(dir / "levels" / "checkpoint_07.json");
  // These checks are EXPECT and not ASSERT, so a failure still reaches the removal of the folder
  // at the end.
  EXPECT_FALSE(level_track::check_levels(dir.string(), error));
  EXPECT_EQ(error.rfind("checkpoint_07.json: cannot be read", 0), 0u) << error;

  // The path exists now but is no readable file, and it has to give the same message as a missing
  // one.
  std::filesystem::create_directories(dir / "levels" / "checkpoint_07.json");  // a folder
  EXPECT_FALSE(level_track::check_levels(dir.string(), error));
  EXPECT_EQ(error.rfind("checkpoint_07.json: cannot be read", 0), 0u) << error;

  // The good file has to be back before the next step; otherwise the error would again name
  // checkpoint_07 and not timer.
  std::filesystem::remove(dir / "levels" / "checkpoint_07.json");
  std::filesystem::copy_file(game::content_dir() + "/levels/checkpoint_07.json",
                             dir / "levels" / "checkpoint_07.json");
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // when check_levels reads it. The document breaks off in its second line, which is the line the
  // message names.
  std::ofstream(dir / "levels" / "timer.json") << "{\"name\": \"timer\",\n  \"pieces\": [";
  EXPECT_FALSE(level_track::check_levels(dir.string(), error));
  EXPECT_EQ(error.rfind("timer.json: (document): not valid JSON (line 2", 0), 0u) << error;
  std::filesystem::remove_all(dir);
}

TEST(LevelTracks, BuiltTrackHasItsObjectsWhereTheDataPutsThem) {
  engine::Engine eng;
  engine::MemorySaveStore prefs;
  eng.set_prefs(&prefs);
  const Track t = load("checkpoint_12");
  // The track is captured by reference, which holds because the scene function runs inside
  // load_scene_now while t is still alive.
  eng.register_scene(1, [&t](engine::Scene& s) {
    engine::GameObject& root = s.engine().create_object("Level12");
    level_track::build(root, t);
    // The whole level is switched off after building, so the checks below must work on inactive
    // objects.
    root.set_active(false);
  });
  eng.load_scene_now(1);
  std::vector<engine::GameObject*> roots;
  eng.roots(roots);
  engine::GameObject* root = roots.at(0);
  int coins = 0, checkpoints = 0, fires = 0, completes = 0, halves = 0;
  // Walks the tree with its own stack and reaches objects at every depth, so tags are counted
  // wherever the builder put them.
  std::vector<engine::GameObject*> stack{root};
  while (!stack.empty()) {
    engine::GameObject* o = stack.back();
    stack.pop_back();
    coins += o->compare_tag("coin");
    checkpoints += o->compare_tag("checkpoint");
    fires += o->compare_tag("fire");
    completes += o->compare_tag("complete");
    halves += o->compare_tag("half");
    for (auto& c : o->children()) stack.push_back(c.get());
  }
  // The expected counts come from the track data, so the test holds when the level file gets more
  // or fewer items.
  const Figures f = figures(t);
  EXPECT_EQ(checkpoints, f.checkpoints);
  EXPECT_EQ(fires, f.fires);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(halves, 1);
  EXPECT_EQ(coins, static_cast<int>(std::count_if(t.items.begin(), t.items.end(), [](auto& i) {
              return i.type == ItemType::Coin;
            })));
  // ASSERT is needed for the objects whose pointers are used further down.
  ASSERT_NE(root->find_child("StartPoint"), nullptr);
  ASSERT_NE(root->find_child("EndPoint"), nullptr);
  ASSERT_NE(root->find_child("arrow1"), nullptr);
  ASSERT_NE(root->find_child("arrow2"), nullptr);
  // active_self reads the object's own flag, so this shows that arrow2 itself is off and not
  // merely hidden by its inactive root.
  EXPECT_FALSE(root->find_child("arrow2")->active_self());
  // The start point stands a car's clearance above the road where the route begins.
  EXPECT_LT(glm::distance(
                root->find_child("StartPoint")->transform().position(),
                t.start + level_track::forward_of(t.start_yaw) * 6.f + glm::vec3(0.f, 1.f, 0.f)),
            1e-3f);
  const TrackRoute* route = root->get_component<TrackRoute>();
  ASSERT_NE(route, nullptr);
  // The route is copied point for point, with none dropped or added.
  EXPECT_EQ(route->points.size(), t.route.size());
  // Checkpoint gates face along the road, so the respawn pose points down the track.
  engine::GameObject* cp = root->find_child("Checkpoint1");
  ASSERT_NE(cp, nullptr);
  const glm::vec3 fwd = cp->transform().forward();
  // A forward vector without height means that the gate stands level even where the road climbs,
  // and a car taking over its rotation stands level too.
  EXPECT_NEAR(fwd.y, 0.f, 1e-4f);
}

}  // namespace
}  // namespace level_test
