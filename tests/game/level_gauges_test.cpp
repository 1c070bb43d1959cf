// The level HUD's read-outs against the game state they show: the speedometer reads the active
// car's speed, the route progress grows as the car drives on, the checkpoint count goes up as a
// gate is passed, and the run's coins are the level's coin tally.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "game/level/CheckpointController.h"
#include "game/level/HudGauges.h"
#include "game/level/LevelSeletion.h"
#include "game/track/autopilot.h"
#include "tests/game/scene_fixture.h"
#include "vehicle/vehicle.h"

namespace {

class LevelGaugesTest : public game_test::GameFixture {
 protected:
  void play(const std::vector<const char*>& words) {
    ASSERT_NO_FATAL_FAILURE(enter_level(words));
    frames(2);
  }
  HudGauges& gauges() { return *find("LevelCanvas/Gauges")->get_component<HudGauges>(); }
  std::string text(const char* path) { return find(path)->get_component<engine::Text>()->text(); }
  vehicle::CarController& car() {
    std::vector<vehicle::CarController*> cars;
    eng().find_objects_of_type(cars);
    return *cars.front();
  }
};

TEST_F(LevelGaugesTest, SpeedProgressCheckpointsAndCoinsFollowTheRun) {
  play({"play", "select", "checkpoint", "level1"});
  ASSERT_TRUE(shown("LevelCanvas/Gauges/Speedometer"));
  ASSERT_TRUE(shown("LevelCanvas/Gauges/Progress"));
  ASSERT_TRUE(shown("LevelCanvas/Gauges/Checkpoints"));
  const int total = gauges().checkpoints_total();
  ASSERT_GT(total, 0);
  EXPECT_EQ(text("LevelCanvas/Gauges/Checkpoints/Count"), "0/" + std::to_string(total));
  EXPECT_EQ(text("LevelCanvas/Gauges/RunCoins/Count"), "+0");
  const float start_left = gauges().distance_to_finish();
  EXPECT_GT(start_left, 100.f);

  game::set_autopilot(eng(), true);
  float last_progress = gauges().progress();
  bool checkpoint_seen = false;
  for (int second = 0; second < 12; ++second) {
    run_for(1.f);
    SCOPED_TRACE(second);
    // The number is the car's speed, rounded, this frame.
    EXPECT_EQ(text("LevelCanvas/Gauges/Speedometer/Speed"),
              std::to_string(std::lround(std::abs(car().speed))));
    EXPECT_NEAR(gauges().speed_kmh(), std::abs(car().speed), 0.01f);
    EXPECT_GE(gauges().progress(), last_progress);
    last_progress = gauges().progress();
    EXPECT_EQ(text("LevelCanvas/Gauges/Progress/ToGo"),
              std::to_string(std::lround(gauges().distance_to_finish())) + " m");
    const int coins = LevelSeletion::Instance->LevelCoins;
    EXPECT_EQ(gauges().run_coins(), coins);
    EXPECT_EQ(text("LevelCanvas/Gauges/RunCoins/Count"),
              std::string("+").append(std::to_string(coins)));
    if (CheckpointController::isCheckpoint && !checkpoint_seen) {
      checkpoint_seen = true;
      EXPECT_GE(gauges().checkpoints_passed(), 1);
      EXPECT_EQ(text("LevelCanvas/Gauges/Checkpoints/Count"),
                std::to_string(gauges().checkpoints_passed()) + "/" + std::to_string(total));
    }
  }
  game::set_autopilot(eng(), false);
  EXPECT_GT(gauges().speed_kmh(), 20.f);  // it was really driving
  EXPECT_GT(last_progress, 0.3f);
  EXPECT_LT(gauges().distance_to_finish(), start_left - 100.f);
  EXPECT_TRUE(checkpoint_seen);
  EXPECT_GT(gauges().run_coins(), 0);
  // The bars show the same values: the fills grow from their left edges.
  auto* fill = find("LevelCanvas/Gauges/Progress/ProgressBar")->get_component<engine::UiRect>();
  auto* track =
      find("LevelCanvas/Gauges/Progress/ProgressBarTrack")->get_component<engine::UiRect>();
  const float full = track->offset_max.x - track->offset_min.x;
  EXPECT_NEAR((fill->offset_max.x - fill->offset_min.x) / full, gauges().progress(), 0.01f);
}

TEST_F(LevelGaugesTest, FreeDrivingShowsTheSpeedButNoRouteOrCheckpoints) {
  play({"free"});
  EXPECT_TRUE(shown("LevelCanvas/Gauges/Speedometer"));
  EXPECT_FALSE(shown("LevelCanvas/Gauges/Progress"));
  EXPECT_FALSE(shown("LevelCanvas/Gauges/Checkpoints"));
}

// Every segment in the window, nearest first found: what the quicker search must agree with.
float station_by_every_segment(const std::vector<glm::vec3>& points,
                               const std::vector<float>& stations, glm::vec3 p, float from,
                               float window) {
  float best = from, best_d2 = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    if (stations[i + 1] < from - window || stations[i] > from + window) continue;
    const glm::vec3 a = points[i], d = points[i + 1] - a;
    const float len2 = glm::dot(d, d);
    const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f) : 0.f;
    const glm::vec3 q = a + d * t;
    const float d2 = glm::dot(p - q, p - q);
    if (d2 < best_d2) {
      best_d2 = d2;
      best = stations[i] + (stations[i + 1] - stations[i]) * t;
    }
  }
  return best;
}

// A spiral route whose loops pass 6 m from each other: `last` + 1 points, `step` radians apart
// with a jitter of `jitter` × (i mod `jitter_mod`), and heights of `bump` × (i mod 11).
struct Spiral {
  Spiral(int last, float step, float jitter, int jitter_mod, float bump) {
    for (int i = 0; i <= last; ++i) {
      const float a = static_cast<float>(i) * step + jitter * static_cast<float>(i % jitter_mod);
      const float r = 30.f + 6.f * a / 6.2831853f;
      const glm::vec3 q{r * std::cos(a), bump * static_cast<float>(i % 11), r * std::sin(a)};
      if (!points.empty()) total += glm::length(q - points.back());
      points.push_back(q);
      stations.push_back(total);
    }
  }
  std::vector<glm::vec3> points;
  std::vector<float> stations;
  float total = 0.f;
};

TEST(RouteStationTest, AgreesWithLookingAtEverySegmentOnAWindingRoute) {
  // Three turns of a rising spiral whose loops pass 6 m from each other, points of uneven
  // spacing, one repeated point (a segment of no length).
  Spiral route(900, 0.021f, 0.004f, 7, 0.05f);
  route.points.insert(route.points.begin() + 401, route.points[400]);
  route.stations.insert(route.stations.begin() + 401, route.stations[400]);
  const std::vector<glm::vec3>& points = route.points;
  const std::vector<float>& stations = route.stations;
  const float total = route.total;
  int probes = 0;
  for (int k = 0; k < 700; ++k) {
    // Points near, on and well off the route, some between two loops.
    const std::size_t at = static_cast<std::size_t>((k * 37) % 900);
    const glm::vec3 off{std::sin(static_cast<float>(k)) * 4.f, static_cast<float>(k % 5) - 2.f,
                        std::cos(static_cast<float>(k) * 1.3f) * 4.f};
    const glm::vec3 p = points[at] + off * static_cast<float>(1 + k % 4);
    for (const float window : {40.f, 5.f, total + 1.f}) {
      const float from = window > total ? 0.f : stations[at] - 3.f + static_cast<float>(k % 9);
      const float want = station_by_every_segment(points, stations, p, from, window);
      const float got = HudGauges::nearest_station(points, stations, p, from, window);
      EXPECT_NEAR(got, want, 1e-3f) << "probe " << k << " window " << window;
      ++probes;
    }
  }
  EXPECT_EQ(probes, 2100);
  // Outside the route's stations, and on too short a route, the station stays where it was.
  EXPECT_EQ(HudGauges::nearest_station(points, stations, points[0], total + 100.f, 40.f),
            total + 100.f);
  EXPECT_EQ(HudGauges::nearest_station({points[0]}, {0.f}, points[0], 7.f, 40.f), 7.f);
}

// A drive along the same kind of spiral, forwards, standing, backing up and respawned at the
// start: the search that walks on from last frame's window finds what a fresh one finds and
// what looking at every segment finds.
TEST(RouteStationTest, SearchFromLastFramesWindowEqualsAFreshOneOverADrive) {
  const Spiral route(600, 0.03f, 0.005f, 5, 0.f);
  const std::vector<glm::vec3>& points = route.points;
  const std::vector<float>& stations = route.stations;
  const float total = route.total;
  HudGauges::RouteCursor cursor;
  float station = 0.f;
  // Metres along the route per frame: on, stopped, back, on at speed, a jump back to the start.
  const std::pair<float, int> legs[] = {{0.4f, 900}, {0.f, 30},    {-0.3f, 200},
                                        {1.1f, 600}, {-1000.f, 1}, {0.5f, 300}};
  float s_true = 0.f;
  int frame = 0;
  for (const auto& [step, count] : legs)
    for (int f = 0; f < count; ++f, ++frame) {
      s_true = std::clamp(s_true + step, 0.f, total);
      // The car's point: on the route at s_true, a little off to the side.
      const std::size_t k = static_cast<std::size_t>(
          std::upper_bound(stations.begin(), stations.end(), s_true) - stations.begin());
      const std::size_t i = std::min(k > 0 ? k - 1 : 0, points.size() - 2);
      const float t = (s_true - stations[i]) / std::max(1e-6f, stations[i + 1] - stations[i]);
      const glm::vec3 p = glm::mix(points[i], points[i + 1], std::clamp(t, 0.f, 1.f)) +
                          glm::vec3(std::sin(static_cast<float>(frame) * 0.1f), 0.3f, 0.f);
      const float from = step < -100.f ? 0.f : station;
      const float fresh = HudGauges::nearest_station(points, stations, p, from, 40.f);
      const float walked = HudGauges::nearest_station(points, stations, p, from, 40.f, &cursor);
      ASSERT_EQ(walked, fresh) << "frame " << frame;
      ASSERT_NEAR(fresh, station_by_every_segment(points, stations, p, from, 40.f), 1e-3f)
          << "frame " << frame;
      station = walked;
    }
  EXPECT_GT(station, 100.f);  // the drive got somewhere after its respawn
}

}  // namespace
