// Behaviour: starting and stopping the sequences it owns (the runner is in coroutine.cpp).
#include "engine/behaviour.h"

#include "engine/engine.h"
#include "engine/engine_internals.h"

namespace engine {

CoroutineId Behaviour::start_coroutine(Task task) {
  if (!task) return {};
  GameObject& obj = game_object();
  if (!obj.active_in_hierarchy() || LifecycleAccess::dying(obj)) return {};
  Engine& e = engine();
  Engine::Internals& in = e.internals();
  // Sequences stopped since the last frame's compaction are dropped from the tail, so a
  // start/stop pattern outside frames cannot grow the list.
  while (!in.sequences.empty() && in.sequences.back().dead && !in.sequences.back().running)
    in.sequences.pop_back();
  Sequence s;
  s.id = in.next_sequence_id++;
  s.owner = ref();
  s.handle = task.release();
  const std::uint64_t id = s.id;
  in.sequences.push_back(std::move(s));
  LifecycleAccess::drive(e, id);
  const Sequence* after = in.find_sequence(id);
  return after && !after->dead ? CoroutineId{id} : CoroutineId{};
}

void Behaviour::stop_coroutine(CoroutineId id) {
  if (!id) return;
  Engine& e = engine();
  const Sequence* s = e.internals().find_sequence(id.value);
  // Only this behaviour's own sequences.
  if (s && s->owner == ref()) LifecycleAccess::kill_sequence(e, id.value);
}

void Behaviour::stop_all_coroutines() { LifecycleAccess::stop_sequences_of(engine(), ref()); }

}  // namespace engine
