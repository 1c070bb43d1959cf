// Watching a finished run again: the complete panel's Replay loads the level once more without a
// car to drive; a copy of the run's car follows the run's pose track at its own pace, seen
// through the camera the player picks (the run's own camera choices, the chase view, the
// bonnet, far behind, the side, or a TV camera at the finish). Nothing of it is a run: no time,
// no coins, no progress. Leaving (Back, or any way out of the level) puts the selections back,
// so the next load is the level as before.
#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/ui.h"
#include "game/replay/replay_file.h"

class GhostCar;

class ReplayViewer final : public engine::Behaviour {
 public:
  enum View { Driven = 0, Chase, Bonnet, Far, Side, Tv, kViewCount };

  // Scene references.
  engine::Handle<GhostCar> viewCar;             ///< opaque, on its own clock
  engine::Handle<engine::GameObject> controls;  ///< the viewing buttons, shown while watching
  engine::Handle<engine::Text> viewLabel;       ///< the camera in use
  /// What the driving interface shows and the viewing hides (buttons, pause, coins, clocks).
  std::vector<engine::Handle<engine::GameObject>> hideWhileWatching;
  engine::Handle<engine::GameObject> mainCamera;  ///< the driving camera, off while watching

  /// Loads the level again to watch `run` (the complete panel's Replay: the run just finished).
  static void Watch(engine::Engine& engine, const replay::Replay& run);
  /// True while a level load is (or is about to be) a viewing.
  static bool watching();

  /// The camera to look through (View).
  void SetView(int view);
  int view() const { return view_; }
  /// Leaves the viewing: the level loads again, ready to drive.
  void Back();

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::GameObject& make_camera(const char* name, engine::GameObject* parent, glm::vec3 at,
                                  glm::vec3 euler);
  int driven_view(std::uint32_t step) const;
  std::vector<engine::Handle<engine::GameObject>> cameras_;  ///< by View (Driven has none)
  int view_ = Driven;
  int shown_camera_ = -1;
  bool watching_ = false;  ///< this load is the viewing
  bool hidden_once_ = false;
  glm::vec3 chase_from_{0.f};
  bool chase_placed_ = false;
};
