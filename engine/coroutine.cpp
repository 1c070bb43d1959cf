// Delayed sequences: the awaitables and the engine's sequence runner.
//
// The runner is a loop, not a recursion: when a sequence awaits a child, the loop switches to
// the child; when a child ends, the loop switches back to the parent. A chain of any length that
// finishes at once therefore runs in constant stack depth. A sequence that is stopped while it
// is executing (it deactivated its own object, say) keeps its frame until it next suspends;
// only then is the frame destroyed, and it is never resumed again.
#include "engine/coroutine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/engine.h"
#include "engine/engine_internals.h"

namespace engine {

// --- Task -----------------------------------------------------------------------------------

// A throwing sequence ends there; the frame loop carries on, and a waiting parent learns of it
// through the flag rather than a rethrow.
void Task::promise_type::unhandled_exception() {
  failed = true;
  std::string what = "unknown";
  try {
    throw;
  } catch (const std::exception& ex) {
    what = ex.what();
  } catch (...) {
  }
  if (Engine* e = current_engine_or_null())
    e->log().error("A delayed sequence ended with an exception: " + what);
}

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}

Task::~Task() {
  if (h_) h_.destroy();
}

bool Task::ChildAwaiter::await_ready() {
  if (!task || !*task) return true;
  unrun = TaskOutcome::Aborted;
  Engine* e = current_engine_or_null();
  if (!e) return true;
  Engine::Internals& in = e->internals();
  Sequence* parent = in.find_sequence(in.current_sequence);
  if (!parent || parent->dead) {
    e->log().error("A delayed sequence was awaited outside a running sequence");
    return true;
  }
  const ObjectRef owner = parent->owner;
  const std::uint64_t parent_id = parent->id;
  id = in.next_sequence_id++;
  Sequence child;
  child.id = id;
  child.owner = owner;
  child.handle = task->release();
  child.parent = parent_id;
  in.sequences.push_back(std::move(child));
  return false;
}

void Task::ChildAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) {
  waiter = parent;
  WaitState& w = parent.promise().wait;
  w.kind = WaitState::Kind::Child;
  w.child = id;
  w.child_outcome = TaskOutcome::Aborted;  // until the child reaches its end
}

CoroutineId current_coroutine_id() {
  Engine* e = current_engine_or_null();
  return e ? CoroutineId{e->internals().current_sequence} : CoroutineId{};
}

// --- awaitables -----------------------------------------------------------------------------

void WaitForSeconds::await_suspend(Task::Handle h) const {
  Engine& e = current_engine();
  WaitState& w = h.promise().wait;
  w.kind = WaitState::Kind::GameTime;
  w.until = e.time().time() + static_cast<double>(seconds);
  w.after_frame = e.internals().frame_serial;
}

void WaitForSecondsRealtime::await_suspend(Task::Handle h) const {
  Engine& e = current_engine();
  WaitState& w = h.promise().wait;
  w.kind = WaitState::Kind::RealTime;
  w.until = e.time().unscaled_time() + static_cast<double>(seconds);
  w.after_frame = e.internals().frame_serial;
}

void NextFrame::await_suspend(Task::Handle h) const {
  WaitState& w = h.promise().wait;
  w.kind = WaitState::Kind::Frame;
  w.after_frame = current_engine().internals().frame_serial;
}

void WaitUntil::await_suspend(Task::Handle h) const {
  WaitState& w = h.promise().wait;
  w.kind = WaitState::Kind::Predicate;
  w.predicate = predicate;
  w.after_frame = current_engine().internals().frame_serial;
}

// --- the runner -----------------------------------------------------------------------------

Sequence* Engine::Internals::find_sequence(std::uint64_t id) {
  if (id == 0) return nullptr;
  auto it = std::lower_bound(sequences.begin(), sequences.end(), id,
                             [](const Sequence& s, std::uint64_t v) { return s.id < v; });
  return it != sequences.end() && it->id == id ? &*it : nullptr;
}

namespace {

bool owner_can_run(ObjectRef owner) {
  auto* c = static_cast<Component*>(Object::resolve(owner));
  if (!c) return false;
  GameObject& obj = c->game_object();
  return obj.active_in_hierarchy() && !LifecycleAccess::dying(obj);
}

void release_frame(Sequence& s) {
  if (s.handle) s.handle.destroy();
  s.handle = {};
}

}  // namespace

void LifecycleAccess::kill_sequence(Engine& e, std::uint64_t id) {
  Engine::Internals& in = e.internals();
  Sequence* s = in.find_sequence(id);
  if (!s || s->dead) return;
  const std::size_t first = static_cast<std::size_t>(s - in.sequences.data()) + 1;
  s->dead = true;
  if (!s->running) release_frame(*s);
  // Children always have larger ids than their parents: one forward pass finds the whole
  // subtree without recursion.
  for (std::size_t i = first; i < in.sequences.size(); ++i) {
    Sequence& c = in.sequences[i];
    if (c.dead || c.parent == 0) continue;
    Sequence* p = in.find_sequence(c.parent);
    if (p && p->dead) {
      c.dead = true;
      if (!c.running) release_frame(c);
    }
  }
}

void LifecycleAccess::stop_sequences_of(Engine& e, ObjectRef owner) {
  Engine::Internals& in = e.internals();
  for (std::size_t i = 0; i < in.sequences.size(); ++i) {
    Sequence& s = in.sequences[i];
    if (!s.dead && s.owner == owner) kill_sequence(e, s.id);
  }
}

void LifecycleAccess::drive(Engine& e, std::uint64_t id) {
  Engine::Internals& in = e.internals();
  Engine* previous_engine = current_engine_or_null();
  set_current_engine(&e);
  std::uint64_t cur = id;
  while (cur != 0) {
    Sequence* s = in.find_sequence(cur);
    if (!s || s->dead || !s->handle) break;
    if (!owner_can_run(s->owner)) {
      kill_sequence(e, cur);
      break;
    }
    s->started = true;
    s->running = true;
    Task::Handle h = s->handle;
    WaitState& w = h.promise().wait;
    w.kind = WaitState::Kind::None;
    w.predicate = nullptr;
    const std::uint64_t outer = in.current_sequence;
    in.current_sequence = cur;
    h.resume();
    in.current_sequence = outer;
    s = in.find_sequence(cur);  // the list may have grown
    s->running = false;
    if (s->dead) {
      release_frame(*s);
      break;
    }
    if (h.done()) {
      const std::uint64_t parent = s->parent;
      const TaskOutcome outcome = h.promise().failed ? TaskOutcome::Failed : TaskOutcome::Succeeded;
      release_frame(*s);
      s->dead = true;
      Sequence* p = in.find_sequence(parent);
      if (p && !p->dead && p->handle && p->handle.promise().wait.kind == WaitState::Kind::Child &&
          p->handle.promise().wait.child == cur) {
        p->handle.promise().wait.child_outcome = outcome;
        cur = parent;
        continue;
      }
      break;
    }
    if (w.kind == WaitState::Kind::Child) {
      Sequence* c = in.find_sequence(w.child);
      if (c && !c->dead && !c->started) {
        cur = w.child;
        continue;
      }
    }
    break;
  }
  set_current_engine(previous_engine ? previous_engine : &e);
}

namespace {

bool wait_over(Engine::Internals& in, const Time& t, Sequence& s) {
  const WaitState& w = s.handle.promise().wait;
  const bool later_frame = in.frame_serial > w.after_frame;
  switch (w.kind) {
    case WaitState::Kind::None:
      return true;
    case WaitState::Kind::GameTime:
      return later_frame && t.time() >= w.until;
    case WaitState::Kind::RealTime:
      return later_frame && t.unscaled_time() >= w.until;
    case WaitState::Kind::Frame:
      return later_frame;
    case WaitState::Kind::Predicate:
      return later_frame && (!w.predicate || w.predicate());
    case WaitState::Kind::Child: {
      // A child that ended resumes its parent from the runner; one that was stopped from
      // outside must not leave the parent hanging (it resumes with the Aborted outcome).
      Sequence* c = in.find_sequence(w.child);
      return !c || c->dead;
    }
  }
  return true;
}

}  // namespace

void LifecycleAccess::resume_due_sequences(Engine& e) {
  Engine::Internals& in = e.internals();
  const std::size_t n = in.sequences.size();
  for (std::size_t i = 0; i < n && i < in.sequences.size(); ++i) {
    Sequence& s = in.sequences[i];
    if (s.dead || !s.started || !s.handle || s.running) continue;
    if (!owner_can_run(s.owner)) {
      kill_sequence(e, s.id);
      continue;
    }
    if (!wait_over(in, e.time(), s)) continue;
    const std::uint64_t id = in.sequences[i].id;
    drive(e, id);
  }
  auto& v = in.sequences;
  v.erase(
      std::remove_if(v.begin(), v.end(), [](const Sequence& s) { return s.dead && !s.running; }),
      v.end());
}

}  // namespace engine
