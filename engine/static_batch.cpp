#include "engine/static_batch.h"

#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_inverse.hpp>
#include <map>
#include <tuple>

#include "engine/engine.h"
#include "engine/engine_internals.h"
#include "engine/physics.h"
#include "engine/render.h"

namespace engine {

namespace {

struct Key {
  int material;  ///< in the order first met: the same scene gets the same batches every run
  int layer;
  int cell_x, cell_z;
  bool operator<(const Key& o) const {
    return std::tie(material, layer, cell_x, cell_z) <
           std::tie(o.material, o.layer, o.cell_x, o.cell_z);
  }
};

struct Group {
  std::shared_ptr<Material> material;
  std::vector<MeshRenderer*> renderers;
};

// An object whose components all lack hooks and which no body moves: nothing changes it after
// the build but the scene's own code, which batched parts are promised to be left alone by.
bool still(const GameObject& o) {
  for (const auto& c : o.components())
    if (!LifecycleAccess::is_passive(*c) || typeid(*c) == typeid(RigidBody)) return false;
  return true;
}

struct Gathered {
  std::vector<const Material*> materials;
  std::map<Key, Group> groups;
  int index_of(const Material* m) {
    for (std::size_t i = 0; i < materials.size(); ++i)
      if (materials[i] == m) return static_cast<int>(i);
    materials.push_back(m);
    return static_cast<int>(materials.size()) - 1;
  }
};

void gather(GameObject& o, const glm::mat4& to_root, float cell, Gathered& found) {
  if (!o.active_self() || !still(o)) return;
  auto* r = o.get_component<MeshRenderer>();
  if (r && r->enabled() && r->mesh && !r->mesh->indices.empty() &&
      r->shared_materials.size() == 1 && r->shared_material() &&
      !is_transparent(*r->shared_material())) {
    const glm::mat4 m = to_root * r->transform().local_to_world();
    const glm::vec3 centre =
        glm::vec3(m * glm::vec4((r->mesh->bounds_min + r->mesh->bounds_max) * 0.5f, 1.f));
    const Key key{found.index_of(r->shared_material().get()), o.layer(),
                  cell > 0.f ? static_cast<int>(std::floor(centre.x / cell)) : 0,
                  cell > 0.f ? static_cast<int>(std::floor(centre.z / cell)) : 0};
    Group& g = found.groups[key];
    g.material = r->shared_material();
    g.renderers.push_back(r);
  }
  for (const auto& ch : o.children()) gather(*ch, to_root, cell, found);
}

// Appends `src` placed by `m` (into the batch's space) to `out`.
void append(Mesh& out, const Mesh& src, const glm::mat4& m) {
  const auto base = static_cast<std::uint32_t>(out.positions.size());
  const glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
  for (std::size_t i = 0; i < src.positions.size(); ++i) {
    out.positions.push_back(glm::vec3(m * glm::vec4(src.positions[i], 1.f)));
    const glm::vec3 n = i < src.normals.size() ? nm * src.normals[i] : glm::vec3(0.f, 1.f, 0.f);
    const float len = glm::length(n);
    out.normals.push_back(len > 1e-12f ? n / len : glm::vec3(0.f, 1.f, 0.f));
    out.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : glm::vec2(0.f));
  }
  // The winding as authored, even under a mirroring scale: drawn exactly as it was unbatched.
  for (std::uint32_t i : src.indices) out.indices.push_back(base + i);
}

}  // namespace

StaticBatchResult combine_static(GameObject& root, const std::string& name, float cell_size) {
  StaticBatchResult out;
  const float cell = std::isfinite(cell_size) ? cell_size : 0.f;
  const glm::mat4 to_root = glm::inverse(root.transform().local_to_world());
  Gathered found;
  gather(root, to_root, cell, found);
  int n = 0;
  for (auto& [key, g] : found.groups) {
    Mesh mesh;
    mesh.name = name;
    for (MeshRenderer* r : g.renderers)
      append(mesh, *r->mesh, to_root * r->transform().local_to_world());
    GameObject& go = root.engine().create_object(name + std::to_string(++n), &root);
    go.set_layer(key.layer);
    auto& batch = go.add_component<MeshRenderer>();
    batch.mesh = make_mesh(std::move(mesh));
    batch.shared_materials.push_back(g.material);
    out.batches.push_back(&batch);
    for (MeshRenderer* r : g.renderers) r->set_enabled(false);
    out.merged += static_cast<int>(g.renderers.size());
  }
  return out;
}

}  // namespace engine
