/*
 * Writes a text snapshot of the session in four sections, reading the first three through the
 * engine and the last from the save store. The interface section searches down from the scene
 * roots for the topmost canvases and prints what is below each as a tree. An inactive object hides
 * its whole subtree. An engine must have been launched.
 */
#include "app/runner/state_dump.h"

#include <variant>

#include "app/runner/object_path.h"
#include "app/runner/scenario_parser.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ui.h"

namespace runner {

namespace {

void print_tree(const engine::GameObject& o, int depth, std::ostream& out) {
  if (!o.active_in_hierarchy()) return;
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.name();
  if (auto* t = o.get_component<engine::Text>()) out << " \"" << t->text() << "\"";
  if (auto* b = o.get_component<engine::Button>())
    out << (b->is_interactable() ? " [button]" : " [button, not interactable]");
  out << '\n';
  for (const auto& c : o.children()) print_tree(*c, depth + 1, out);
}

void find_canvases(const engine::GameObject& o, std::ostream& out) {
  if (!o.active_in_hierarchy()) return;
  if (o.get_component<engine::Canvas>()) {
    out << "  " << path_of(o) << '\n';
    // Depth 2 indents the children by four spaces, one level below the canvas path's two.
    for (const auto& c : o.children()) print_tree(*c, 2, out);
    return;  // nested canvases are part of this tree
  }
  for (const auto& c : o.children()) find_canvases(*c, out);
}

}  // namespace

void print_state(Session& session, std::ostream& out) {
  engine::Engine& eng = session.engine();
  out << "scene " << eng.active_scene_index() << '\n';
  out << "interface:\n";
  std::vector<engine::GameObject*> roots;
  eng.roots(roots);
  for (engine::GameObject* r : roots) find_canvases(*r, out);
  out << "selections:\n";
  for (const auto& name : known_vars()) {
    // A binding without read_var and a name it returns nothing for both print as (unknown).
    auto v = session.binding().read_var ? session.binding().read_var(eng, name) : std::nullopt;
    out << name << " = " << (v ? *v : "(unknown)") << '\n';
  }
  out << "prefs:\n";
  for (const auto& [key, value] : session.store().all()) {
    out << key << " = ";
    // Values are taken to be int or string; std::get would throw on another type.
    if (const int* i = std::get_if<int>(&value))
      out << *i;
    else
      out << std::get<std::string>(value);
    if (session.store().is_pending(key)) out << "  (pending: not saved yet)";
    out << '\n';
  }
}

}  // namespace runner
