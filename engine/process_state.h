// Process-wide fields that a relaunch puts back to their start value.
//
// A phone kills and restarts the game; tests and the scenario runner stand in for that by
// destroying the engine and resetting every static that would not survive a real restart. Each
// such static registers itself next to its definition, so no hand-kept list can forget one:
//
//   int MainMenu::levelNo = 0;
//   static engine::ResetOnRelaunch reset_level_no{"MainMenu::levelNo", MainMenu::levelNo};
//
// The registration copies the field's value when it is made (static initialisation, right after
// the field's own definition in the same file) and restores that copy on reset.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace engine {

/// Every registered field back to its start value. Call with no engine alive.
void reset_process_state();
/// Names of registered fields that differ from their start value (none right after a reset).
std::vector<std::string> changed_process_state();

namespace detail {
struct ProcessField {
  const char* name;
  void* field;
  void* initial;
  void (*reset)(void* field, const void* initial);
  bool (*is_initial)(const void* field, const void* initial);
};
void register_process_field(const ProcessField& f);
}  // namespace detail

/// Registers `field` (a static of static storage duration) for reset_process_state().
template <class T>
class ResetOnRelaunch {
 public:
  ResetOnRelaunch(const char* name, T& field) : initial_(field) {
    detail::register_process_field(
        {name, &field, &initial_,
         [](void* f, const void* i) { *static_cast<T*>(f) = *static_cast<const T*>(i); },
         [](const void* f, const void* i) {
           return *static_cast<const T*>(f) == *static_cast<const T*>(i);
         }});
  }
  ResetOnRelaunch(const ResetOnRelaunch&) = delete;
  ResetOnRelaunch& operator=(const ResetOnRelaunch&) = delete;

 private:
  T initial_;
};

/// Atomic flags (written by SDK callbacks on other threads) hold their value, not themselves.
template <class T>
class ResetOnRelaunch<std::atomic<T>> {
 public:
  ResetOnRelaunch(const char* name, std::atomic<T>& field) : initial_(field.load()) {
    detail::register_process_field(
        {name, &field, &initial_,
         [](void* f, const void* i) {
           static_cast<std::atomic<T>*>(f)->store(*static_cast<const T*>(i));
         },
         [](const void* f, const void* i) {
           return static_cast<const std::atomic<T>*>(f)->load() == *static_cast<const T*>(i);
         }});
  }
  ResetOnRelaunch(const ResetOnRelaunch&) = delete;
  ResetOnRelaunch& operator=(const ResetOnRelaunch&) = delete;

 private:
  T initial_;
};

}  // namespace engine
