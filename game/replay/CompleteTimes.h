// The complete panel's times: this run, the best, the difference to the earlier best, and the
// new-best mark. Written each time the panel shows, from the run that just finished.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui.h"

class CompleteTimes final : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> runTime;     ///< "Time 42.35 s"
  engine::Handle<engine::Text> bestTime;    ///< "Best 41.51 s"
  engine::Handle<engine::Text> difference;  ///< "-0.84 s" against the earlier best, "" for a first
  engine::Handle<engine::GameObject> newBest;  ///< shown when this run is the best
  engine::Handle<engine::Button> replay;  ///< watch the run again: only for a run finished here

  void OnEnable() override;
};
