// Delayed sequences as C++20 coroutines, run in game time.
//
// What it must do: let a behaviour write "show, wait 2 s, hide" as straight-line code. A started
// sequence runs at once up to its first wait. It is owned by the behaviour that started it and
// stops (its frame is destroyed, never resumed) when the owner's object is deactivated or
// destroyed, or when the owner stops it. Waits use scaled game time, so time scale 0 freezes them.
//
// Algorithm: the engine keeps one list of running sequences. Each suspended sequence records what
// it waits for (game time reached, a frame passed, a predicate, a child sequence finished). Once
// per frame, after Update, the engine resumes every sequence whose wait is over, in start order.
// A wait of 0 s resumes on the next frame, never in the same one.
//
// A child ends in one of three ways, and `co_await child` tells the parent which: it returned
// (Succeeded), it threw (Failed: the exception is logged, never rethrown into the parent), or it
// was stopped from outside while the parent waited (Aborted). When the shared owner goes, parent
// and child stop together and the parent never resumes.
//
// Pitfalls on g++ 12 (measured): no symmetric transfer (a long chain that finishes at once
// overflows the stack under ASan), and no capturing lambda coroutines: pass state as parameters.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Behaviour;

/// How an awaited child sequence ended, as its parent sees it.
enum class TaskOutcome { Succeeded, Failed, Aborted };

/// What a suspended sequence waits for.
struct WaitState {
  enum class Kind { None, GameTime, RealTime, Frame, Predicate, Child };
  Kind kind = Kind::None;
  double until = 0.0;             ///< GameTime / RealTime: the clock value to reach
  std::uint64_t after_frame = 0;  ///< resume only on a frame later than this
  std::function<bool()> predicate;
  std::uint64_t child = 0;  ///< Child: id of the sequence waited for
  /// Child: how it ended. Aborted until the child itself reaches its end, so a child stopped
  /// from outside needs no bookkeeping of its own.
  TaskOutcome child_outcome = TaskOutcome::Aborted;
};

/// Return type of a delayed sequence: `Task load() { ...; co_await wait_for_seconds(2); ... }`.
/// Move-only; hand it to Behaviour::start_coroutine (or co_await it from another sequence, which
/// starts it as a child and waits for it to end).
class Task {
 public:
  struct promise_type {
    WaitState wait;
    Task get_return_object() {
      return Task{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    bool failed = false;  ///< ended by an exception
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

  /// Awaiting a Task from inside another sequence runs it as a child of the same owner and
  /// yields how it ended; the parent may ignore that and simply carry on.
  struct ChildAwaiter {
    explicit ChildAwaiter(Task* t) : task(t) {}
    Task* task;
    std::uint64_t id = 0;
    Handle waiter;  ///< the parent, once it waits; the child's outcome lands in its promise
    /// Used when nothing was run: an empty Task counts as done, one that could not be started
    /// (no engine, not inside a running sequence) as aborted.
    TaskOutcome unrun = TaskOutcome::Succeeded;
    /// Registers the child (true if there is nothing to run); the engine then runs it at once
    /// from its own loop, so a long chain that finishes at once does not nest on the stack.
    bool await_ready();
    void await_suspend(std::coroutine_handle<promise_type> parent);
    TaskOutcome await_resume() const {
      return waiter ? waiter.promise().wait.child_outcome : unrun;
    }
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{this}; }

 private:
  Handle h_;
};

/// Awaitables. All of them only make sense inside a Task.
struct WaitForSeconds {
  float seconds;  ///< game (scaled) seconds
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};

inline WaitForSeconds wait_for_seconds(float s) { return {s}; }
inline WaitForSecondsRealtime wait_for_seconds_realtime(float s) { return {s}; }
inline NextFrame next_frame() { return {}; }
inline WaitUntil wait_until(std::function<bool()> p) { return {std::move(p)}; }

/// Id of a running sequence; 0 = none. Stopping an id that has ended is harmless.
struct CoroutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(const CoroutineId&, const CoroutineId&) = default;
};

/// The sequence executing right now (empty outside one). A child can hand out its own id so
/// that its owner may stop just that child; the waiting parent then resumes with Aborted.
CoroutineId current_coroutine_id();

}  // namespace engine
