// Behaviour: a component that runs delayed sequences.
#pragma once

#include "engine/coroutine.h"
#include "engine/object.h"

namespace engine {

/// Base of the game's components. Sequences started here belong to this component: they stop
/// when its object is deactivated or destroyed (not when the component is merely disabled).
class Behaviour : public Component {
 public:
  /// Runs `task` at once up to its first wait; the rest is resumed by the engine each frame.
  /// Returns an empty id if the sequence finished without waiting or the object is inactive
  /// (an inactive object starts nothing, as a component author expects).
  CoroutineId start_coroutine(Task task);
  void stop_coroutine(CoroutineId id);
  void stop_all_coroutines();
};

}  // namespace engine
