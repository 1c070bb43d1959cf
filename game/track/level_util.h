// Small helpers shared by the level components: showing and hiding wired objects that may be
// missing, clicking, and the car ownership key.
#pragma once

#include <string>

#include "engine/audio.h"
#include "engine/object.h"

namespace level_util {

/// Shows or hides a wired object; a missing reference is skipped.
inline void set_shown(const engine::Handle<engine::GameObject>& obj, bool shown) {
  if (engine::GameObject* o = obj.get()) o->set_active(shown);
}

inline void play(const engine::Handle<engine::AudioSource>& src) {
  if (engine::AudioSource* s = src.get()) s->play();
}

/// The garage's ownership key of car number n (2 … 8): "car" + (n − 1).
inline std::string ownership_key(int car_number) { return "car" + std::to_string(car_number - 1); }

}  // namespace level_util
