// Object paths of scenario files: `/`-separated names. The first names an object anywhere in
// the loaded scenes (surviving objects included), each next one a descendant at any depth of the
// previous; `#N` is the previous object's child at position N (from 0); a leading `/` anchors
// the first name at a scene root. A path must match exactly one object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace runner {

struct ObjectPath {
  struct Segment {
    std::string name;       ///< empty for a child position
    long child_index = -1;  ///< >= 0 for `#N`
  };
  bool anchored = false;
  std::vector<Segment> segments;
  std::string text;  ///< as written
};

/// Parses `text`; false with `error` set when it is malformed.
bool parse_object_path(std::string_view text, ObjectPath& out, std::string& error);

/// Every object the path matches, in scene order without duplicates.
void match_objects(const engine::Engine& engine, const ObjectPath& path,
                   std::vector<engine::GameObject*>& out);

/// The one object the path matches; nullptr with `error` saying that it matches none or several.
engine::GameObject* resolve_object(const engine::Engine& engine, const ObjectPath& path,
                                   std::string& error);

/// The path of an object from its scene root, names joined by `/` (for dumps and messages).
std::string path_of(const engine::GameObject& obj);

}  // namespace runner
