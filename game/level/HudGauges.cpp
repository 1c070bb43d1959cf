#include "game/level/HudGauges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "engine/engine.h"
#include "engine/ui.h"
#include "game/level/LevelSeletion.h"
#include "game/track/track_route.h"
#include "vehicle/vehicle.h"

namespace {

void collect_tagged(engine::GameObject& o, std::string_view tag,
                    std::vector<engine::GameObject*>& out) {
  if (o.compare_tag(tag)) out.push_back(&o);
  for (const auto& ch : o.children()) collect_tagged(*ch, tag, out);
}

}  // namespace

void HudGauges::Start() {
  points_.clear();
  stations_.clear();
  gates_.clear();
  total_ = station_ = furthest_ = 0.f;
  placed_ = false;
  cursor_ = {};
  shown_speed_ = shown_left_ = -1;
  shown_passed_ = shown_coins_ = -1;
  engine::GameObject* lvl = level.get();
  if (const TrackRoute* route = lvl ? lvl->get_component<TrackRoute>() : nullptr) {
    for (const auto& rp : route->points) {
      if (!points_.empty()) total_ += glm::length(rp.position - points_.back());
      points_.push_back(rp.position);
      stations_.push_back(total_);
    }
  }
  if (lvl && points_.size() >= 2) {
    std::vector<engine::GameObject*> found;
    collect_tagged(*lvl, "checkpoint", found);
    for (engine::GameObject* g : found)
      gates_.push_back({engine::Handle<engine::GameObject>(*g),
                        station_of(g->transform().position(), 0.f, total_ + 1.f)});
    // The route runs on past the finish gate (where the car brakes): the distance is to the gate.
    found.clear();
    collect_tagged(*lvl, "complete", found);
    if (!found.empty())
      total_ = std::max(1.f, station_of(found.front()->transform().position(), 0.f, total_ + 1.f));
  }
  if (engine::GameObject* b = progressBox.get()) b->set_active(points_.size() >= 2);
  if (engine::GameObject* b = checkpointBox.get()) b->set_active(!gates_.empty());
}

float HudGauges::station_of(glm::vec3 p, float from, float window, RouteCursor* cursor) const {
  return nearest_station(points_, stations_, p, from, window, cursor);
}

float HudGauges::nearest_station(const std::vector<glm::vec3>& points,
                                 const std::vector<float>& stations, glm::vec3 p, float from,
                                 float window, RouteCursor* cursor) {
  float best = from, best_d2 = std::numeric_limits<float>::max();
  const std::size_t n = std::min(points.size(), stations.size());
  if (n < 2) return best;
  const auto look = [&](std::size_t i) {
    const glm::vec3 a = points[i], d = points[i + 1] - a;
    const float len2 = glm::dot(d, d);
    const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f) : 0.f;
    const glm::vec3 q = a + d * t;
    const float d2 = glm::dot(p - q, p - q);
    if (d2 < best_d2) {
      best_d2 = d2;
      best = stations[i] + (stations[i + 1] - stations[i]) * t;
    }
  };
  const auto end = stations.begin() + static_cast<std::ptrdiff_t>(n);
  // The first station not below `x` (`above` false) or above it (true), as lower_bound and
  // upper_bound give it. With a cursor it is walked from where it was last time: the car moves
  // little between frames, so that is a step or two.
  const auto bound = [&](float x, bool above, std::size_t* was) {
    if (!was)
      return static_cast<std::size_t>((above ? std::upper_bound(stations.begin(), end, x)
                                             : std::lower_bound(stations.begin(), end, x)) -
                                      stations.begin());
    const auto past = [&](std::size_t i) { return above ? stations[i] > x : stations[i] >= x; };
    std::size_t i = std::min(*was, n);
    while (i > 0 && past(i - 1)) --i;
    while (i < n && !past(i)) ++i;
    return *was = i;
  };
  // The segments in the window: from the first that ends inside it (stations only grow along
  // the route) to the last that starts inside it.
  std::size_t lo = bound(from - window, false, cursor ? &cursor->lo : nullptr);
  if (lo > 0) --lo;
  const std::size_t after = bound(from + window, true, cursor ? &cursor->after : nullptr);
  if (after == 0 || lo + 1 >= n) return best;
  const std::size_t hi = std::min(after - 1, n - 2);
  if (lo > hi) return best;
  // The search starts at the segment holding `from` (where the car was) and runs both ways. A
  // point `D` metres from `p` that is `D - best` metres nearer than the best found rules out
  // every segment within that much route of it (the route between two of its points is never
  // shorter than the straight line), so those are stepped over unlooked at.
  constexpr float kMargin = 0.01f;  // metres: rounding never rules out a nearer segment
  std::size_t j = bound(from, true, cursor ? &cursor->at : nullptr);
  j = std::clamp(j > 0 ? j - 1 : 0, lo, hi);
  look(j);
  for (std::size_t i = j + 1; i <= hi;) {
    look(i);
    std::size_t k = i + 1;
    const float slack = glm::length(p - points[i + 1]) - std::sqrt(best_d2) - kMargin;
    if (slack > 0.f)
      for (const float reach = stations[i + 1] + slack; k <= hi && stations[k + 1] <= reach;) ++k;
    i = k;
  }
  for (std::size_t i = j; i > lo;) {
    --i;
    look(i);
    const float slack = glm::length(p - points[i]) - std::sqrt(best_d2) - kMargin;
    if (slack > 0.f)
      for (const float reach = stations[i] - slack; i > lo && stations[i - 1] >= reach;) --i;
  }
  return best;
}

void HudGauges::fill(engine::UiRect* rect, float& full, float fraction) {
  if (!rect) return;
  if (full < 0.f) full = rect->offset_max.x - rect->offset_min.x;
  rect->offset_max.x = rect->offset_min.x + full * std::clamp(fraction, 0.f, 1.f);
}

void HudGauges::Update() {
  engine::GameObject* car = nullptr;
  for (const auto& h : cars)
    if (engine::GameObject* c = h.get(); c && c->active_in_hierarchy()) {
      car = c;
      break;
    }
  if (!(engine::Handle<engine::GameObject>(car) == read_car_)) {
    // The car changes rarely: its controller is looked up then.
    read_car_ = car;
    controller_ = car ? car->get_component<vehicle::CarController>() : nullptr;
  }
  const vehicle::CarController* controller = car ? controller_.get() : nullptr;
  speed_ = controller ? std::abs(controller->speed) : 0.f;
  // Texts are rewritten only when what they say changes.
  if (const long kmh = std::lround(speed_); kmh != shown_speed_)
    if (engine::Text* t = speedText.get()) {
      t->set_int(kmh);
      shown_speed_ = kmh;
    }
  fill(speedFill.get(), speed_full_,
       controller && controller->maxspeed > 0.f ? speed_ / controller->maxspeed : 0.f);

  if (car && points_.size() >= 2) {
    // The first look places the car anywhere on the route (a continue starts at a checkpoint).
    station_ = placed_ ? station_of(car->transform().position(), station_, 40.f, &cursor_)
                       : station_of(car->transform().position(), 0.f, total_ + 1.f);
    placed_ = true;
    furthest_ = std::max(furthest_, station_);
    fill(progressFill.get(), progress_full_, progress());
    const long left = std::lround(distance_to_finish());
    if (engine::Text* t = progressText.get(); t && left != shown_left_) {
      std::snprintf(buf_, sizeof buf_, "%ld m", left);
      t->set_text(buf_);
      shown_left_ = left;
    }
  }

  // A gate counts once the car went through it (it switches itself off) or is past it on the
  // route (a continue from a later checkpoint).
  passed_ = 0;
  for (const Gate& g : gates_) {
    if (g.station <= furthest_) {
      ++passed_;  // no need to look the gate up
      continue;
    }
    const engine::GameObject* o = g.object.get();
    if (o && !o->active_self()) ++passed_;
  }
  if (engine::Text* t = checkpointText.get(); t && passed_ != shown_passed_) {
    std::snprintf(buf_, sizeof buf_, "%d/%d", passed_, checkpoints_total());
    t->set_text(buf_);
    shown_passed_ = passed_;
  }

  const LevelSeletion* sel = LevelSeletion::Instance.get();
  coins_ = sel ? sel->LevelCoins : 0;
  if (engine::Text* t = runCoinsText.get(); t && coins_ != shown_coins_) {
    std::snprintf(buf_, sizeof buf_, "+%d", coins_);
    t->set_text(buf_);
    shown_coins_ = coins_;
  }
}
