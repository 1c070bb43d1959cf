// The driving read-outs of the level's HUD: the car's speed as a number and a bar, how far along
// the route the car is (a bar and the metres left to the finish), checkpoints passed of the
// level's total, and the coins picked up in this run. Texts are rewritten in place every frame
// (no allocation once their buffers have grown at the first frame).
#pragma once

#include <algorithm>
#include <vector>

#include "engine/behaviour.h"

namespace engine {
class Text;
class UiRect;
}  // namespace engine

class TrackRoute;

namespace vehicle {
class CarController;
}  // namespace vehicle

class HudGauges final : public engine::Behaviour {
 public:
  std::vector<engine::Handle<engine::GameObject>> cars;  ///< the active one is read
  engine::Handle<engine::GameObject> level;              ///< played level root (route, gates)

  engine::Handle<engine::Text> speedText;
  engine::Handle<engine::UiRect> speedFill;  ///< grows to its full width at the car's top speed
  engine::Handle<engine::Text> progressText;
  engine::Handle<engine::UiRect> progressFill;
  engine::Handle<engine::GameObject> progressBox;  ///< hidden where there is no route
  engine::Handle<engine::Text> checkpointText;
  engine::Handle<engine::GameObject> checkpointBox;  ///< hidden where there are no checkpoints
  engine::Handle<engine::Text> runCoinsText;

  // What the gauges show now.
  float speed_kmh() const { return speed_; }
  float progress() const { return total_ > 0.f ? std::min(1.f, station_ / total_) : 0.f; }
  float distance_to_finish() const { return std::max(0.f, total_ - station_); }
  int checkpoints_passed() const { return passed_; }
  int checkpoints_total() const { return static_cast<int>(gates_.size()); }
  int run_coins() const { return coins_; }

  void Start() override;
  void Update() override;

  /// The station (metres along the route through `points`, `stations` the metres at each point)
  /// of the route's point nearest to `p` among the segments within `window` metres of station
  /// `from`; `from` when none is.
  /// Where the last search's window and start lay on the route (indices into the stations): the
  /// next search walks them from there instead of searching the whole route again.
  struct RouteCursor {
    std::size_t lo = 0, after = 0, at = 0;
  };
  static float nearest_station(const std::vector<glm::vec3>& points,
                               const std::vector<float>& stations, glm::vec3 p, float from,
                               float window, RouteCursor* cursor = nullptr);

 private:
  struct Gate {
    engine::Handle<engine::GameObject> object;
    float station = 0.f;  ///< metres along the route
  };
  /// The station of `p` on the route: the nearest point of the segments within `window` metres
  /// after `from` (the car never jumps far ahead, so a track that passes near itself is safe).
  float station_of(glm::vec3 p, float from, float window, RouteCursor* cursor = nullptr) const;
  void fill(engine::UiRect* rect, float& full, float fraction);

  std::vector<glm::vec3> points_;
  std::vector<float> stations_;  ///< metres along the route at each point
  std::vector<Gate> gates_;
  float total_ = 0.f;
  float station_ = 0.f;
  float furthest_ = 0.f;
  bool placed_ = false;  ///< the car's station has been found once
  RouteCursor cursor_;   ///< the car's search of last frame
  float speed_ = 0.f;
  int passed_ = 0;
  int coins_ = 0;
  float speed_full_ = -1.f, progress_full_ = -1.f;  ///< bar widths as built
  char buf_[32] = {};
  long shown_speed_ = -1, shown_left_ = -1;  ///< what the texts say now (-1: not written yet)
  int shown_passed_ = -1, shown_coins_ = -1;
  engine::Handle<engine::GameObject> read_car_;  ///< the car controller_ belongs to
  engine::Handle<vehicle::CarController> controller_;
};
