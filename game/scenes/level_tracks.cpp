#include "game/scenes/level_tracks.h"

#include <algorithm>

#include "engine/engine.h"
#include "game/fx/fx_setup.h"
#include "game/scenes/scene_kit.h"

namespace game {

namespace {
// Triggers stand tall above the road so that the chassis overlaps them (the wheels' rays skip
// triggers, the chassis does not).
constexpr float kTriggerHeight = 4.f;
constexpr float kCarClearance = 1.f;  ///< start point above the road surface
}  // namespace

LevelSpec checkpoint_level_spec(int n) {
  LevelSpec s;
  s.name = "Level" + std::to_string(n);
  s.length = 150.f + 10.f * static_cast<float>(n % 5);
  s.height = 20.f + 2.f * static_cast<float>(n % 4);
  s.coins = 4 + n % 4;
  s.mirror_pad = n % 3 == 1;
  return s;
}

LevelSpec challenging_level_spec(int n) {
  LevelSpec s;
  s.name = "ChallengeLevel" + std::to_string(n);
  s.length = 180.f + 15.f * static_cast<float>(n % 4);
  s.height = 28.f + 3.f * static_cast<float>(n % 3);
  s.width = 8.f;
  s.coins = 6 + n % 3;
  return s;
}

LevelSpec timer_level_spec() {
  LevelSpec s;
  s.name = "TimerLevel";
  s.length = 220.f;
  s.height = 24.f;
  s.coins = 8;
  return s;
}

LevelSpec bonus_level_spec() {
  LevelSpec s;
  s.name = "BonusLevel";
  s.length = 200.f;
  s.height = 22.f;
  s.width = 14.f;
  s.coins = 12;
  s.mirror_pad = true;
  return s;
}

void build_level_track(engine::GameObject& root, const LevelSpec& spec) {
  engine::Engine& eng = root.engine();
  auto road_mat = kit::make_material("Road", {0.35f, 0.36f, 0.4f, 1.f}, "asphalt");
  auto coin_mat = kit::make_material("Coin", {1.f, 0.8f, 0.1f, 1.f});
  auto marker_mat = kit::make_material("Marker", {0.2f, 0.8f, 1.f, 0.6f});
  auto finish_mat = kit::make_material("Finish", {1.f, 1.f, 1.f, 1.f}, "checker");

  const float top = spec.height;
  constexpr float kRoadThickness = 1.f;
  kit::make_box(eng, &root, "Road", {0.f, top - kRoadThickness * 0.5f, spec.length * 0.5f},
                {spec.width, kRoadThickness, spec.length}, road_mat);

  engine::GameObject& start = eng.create_object(kStartPointName, &root);
  start.transform().set_local_position({0.f, top + kCarClearance, 6.f});

  engine::GameObject& coins = eng.create_object("Coins", &root);
  const int n_coins = std::max(spec.coins, 0);
  for (int i = 0; i < n_coins; ++i) {
    // Spread between 15 % and 85 % of the road so the start and the finish stay clear.
    const float t = n_coins == 1 ? 0.5f : 0.15f + 0.7f * static_cast<float>(i) / (n_coins - 1);
    engine::GameObject& coin = kit::make_box(eng, &coins, "Coin" + std::to_string(i + 1),
                                             {0.f, top + 1.2f, spec.length * t}, {1.2f, 1.2f, 0.3f},
                                             coin_mat, kit::BoxKind::Trigger);
    coin.set_tag("coin");
  }

  const glm::vec3 gate{spec.width, kTriggerHeight, 1.5f};
  const float gate_y = top + kTriggerHeight * 0.5f;
  kit::make_box(eng, &root, "Checkpoint", {0.f, gate_y, spec.length * 0.4f}, gate, marker_mat,
                kit::BoxKind::Trigger)
      .set_tag("checkpoint");
  kit::make_box(eng, &root, "Half", {0.f, gate_y, spec.length * 0.5f}, gate, nullptr,
                kit::BoxKind::Trigger)
      .set_tag("half");
  kit::make_box(eng, &root, "Finish", {0.f, gate_y, spec.length - 8.f}, gate, finish_mat,
                kit::BoxKind::Trigger)
      .set_tag("complete");

  engine::GameObject& end = eng.create_object(kEndPointName, &root);
  end.transform().set_local_position({0.f, top, spec.length - 8.f});
  // The finish camera, lifted above this anchor, looks back down the road at the car.
  end.transform().set_local_euler_angles({30.f, 180.f, 0.f});

  fx::dress_level(root, spec.mirror_pad);
}

}  // namespace game
