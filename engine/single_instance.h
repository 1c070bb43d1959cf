// One component of a kind for the whole process (the ad facades and the like).
#pragma once

#include "engine/engine.h"

namespace engine {

/// Call from Awake. The first component to wake is stored in `instance` and its object survives
/// scene loads; a later copy's object is destroyed at the end of the frame. Returns false for
/// such a copy: it still runs its hooks until then and must do nothing in them.
template <class T>
bool keep_single_instance(T& self, Handle<T>& instance) {
  if (!instance) {
    instance = &self;
    self.engine().dont_destroy_on_load(self.game_object());
    return true;
  }
  if (instance.get() == &self) return true;
  self.engine().destroy(self.game_object());
  return false;
}

}  // namespace engine
