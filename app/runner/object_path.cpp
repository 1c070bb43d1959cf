/*
 * Turns a path such as `Menu/#2/Play` into segments and walks the object tree with them. Parsing
 * judges only the form of the text. Matching carries a list of candidate objects from one segment
 * to the next, and resolving adds the demand that one candidate is left at the end. Going the
 * other way, path_of climbs from an object to its root, so that an ambiguous path can be reported
 * with two of its matches spelled out.
 */
#include "app/runner/object_path.h"

#include <algorithm>
#include <charconv>

#include "engine/engine.h"

namespace runner {

bool parse_object_path(std::string_view text, ObjectPath& out, std::string& error) {
  out = ObjectPath{};
  out.text = std::string(text);
  std::string_view rest = text;
  if (!rest.empty() && rest.front() == '/') {
    out.anchored = true;
    rest.remove_prefix(1);
  }
  if (rest.empty()) {
    error = "empty object path '" + std::string(text) + "'";
    return false;
  }
  while (true) {
    std::size_t slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    // Catches `A//B`, and also `A/`: there the remainder is empty after the slash is removed, and
    // the loop comes round once more.
    if (seg.empty()) {
      error = "empty name in object path '" + std::string(text) + "'";
      return false;
    }
    ObjectPath::Segment s;
    if (seg.front() == '#') {
      long n = -1;
      auto [p, ec] = std::from_chars(seg.data() + 1, seg.data() + seg.size(), n);
      // from_chars must consume everything after the `#`, so `#2` gives 2, while `#2x`, `#-1` and
      // a lone `#` are refused.
      if (ec != std::errc() || p != seg.data() + seg.size() || n < 0 || seg.size() == 1) {
        error = "bad child position '" + std::string(seg) + "' in object path '" +
                std::string(text) + "'";
        return false;
      }
      if (out.segments.empty()) {
        error = "object path '" + std::string(text) + "' starts with a child position";
        return false;
      }
      s.child_index = n;
    } else {
      s.name = std::string(seg);
    }
    out.segments.push_back(std::move(s));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

namespace {

// Duplicates arise when candidates nest: with one `A` inside another, a `B` below both is reached
// from each. The linear search keeps the order of first discovery.
void add_unique(std::vector<engine::GameObject*>& v, engine::GameObject* o) {
  if (std::find(v.begin(), v.end(), o) == v.end()) v.push_back(o);
}

void collect_named(engine::GameObject& o, std::string_view name,
                   std::vector<engine::GameObject*>& out) {
  if (o.name() == name) add_unique(out, &o);
  for (const auto& c : o.children()) collect_named(*c, name, out);
}

}  // namespace

void match_objects(const engine::Engine& engine, const ObjectPath& path,
                   std::vector<engine::GameObject*>& out) {
  out.clear();
  if (path.segments.empty()) return;
  std::vector<engine::GameObject*> roots;
  engine.roots(roots);

  std::vector<engine::GameObject*> current;
  const auto& first = path.segments.front();
  for (engine::GameObject* r : roots) {
    if (path.anchored) {
      if (r->name() == first.name) add_unique(current, r);
    } else {
      collect_named(*r, first.name, current);
    }
  }
  for (std::size_t i = 1; i < path.segments.size() && !current.empty(); ++i) {
    const auto& seg = path.segments[i];
    std::vector<engine::GameObject*> next;
    for (engine::GameObject* o : current) {
      if (seg.child_index >= 0) {
        // A position past the last child drops this candidate without an error; the others may
        // still match.
        if (static_cast<std::size_t>(seg.child_index) < o->child_count())
          add_unique(next, o->child(static_cast<std::size_t>(seg.child_index)));
      } else {
        // The search starts at the children, so an object never matches twice in a row: `A/A`
        // needs a second `A` below the first.
        for (const auto& c : o->children()) collect_named(*c, seg.name, next);
      }
    }
    current.swap(next);
  }
  out = std::move(current);
}

engine::GameObject* resolve_object(const engine::Engine& engine, const ObjectPath& path,
                                   std::string& error) {
  std::vector<engine::GameObject*> found;
  match_objects(engine, path, found);
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    error = "'" + path.text + "' matches no object";
  } else {
    error = "'" + path.text + "' matches " + std::to_string(found.size()) + " objects (" +
            path_of(*found[0]) + ", " + path_of(*found[1]) + (found.size() > 2 ? ", ..." : "") +
            ")";
  }
  return nullptr;
}

std::string path_of(const engine::GameObject& obj) {
  std::vector<const engine::GameObject*> chain;
  for (const engine::GameObject* o = &obj; o != nullptr; o = o->parent()) chain.push_back(o);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    out += '/';
    out += (*it)->name();
  }
  return out;
}

}  // namespace runner
