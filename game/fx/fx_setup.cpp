#include "game/fx/fx_setup.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <algorithm>
#include <glm/gtx/quaternion.hpp>
#include <memory>

#include "engine/engine.h"
#include "engine/render.h"
#include "game/fx/MovingTextures.h"
#include "game/fx/MovingTextures_2.h"
#include "game/fx/Sheesha.h"

namespace fx {
namespace {

constexpr float kStartLift = 1.f;    ///< the start point above the road
constexpr float kGlassLift = 0.02f;  ///< the glass above the road, clear of its top face
constexpr glm::vec2 kPadSize{5.5f, 12.f};
constexpr float kFrameWidth = 0.35f;
constexpr float kFrameHeight = 0.07f;  ///< above the road: low enough not to be felt
constexpr float kFrameSink = 0.05f;    ///< below it, so no gap shows at its foot

bool uses_pattern(const engine::MeshRenderer& r, std::string_view pattern,
                  std::initializer_list<std::string_view> materials) {
  const auto mat = r.shared_material();
  if (!mat) return false;
  if (materials.size() > 0 &&
      std::find(materials.begin(), materials.end(), mat->name()) == materials.end())
    return false;
  auto* tex = dynamic_cast<engine::ProceduralTexture*>(mat->get_texture("_MainTex").get());
  return tex && tex->pattern() == pattern;
}

int scroll_under(engine::GameObject& obj, std::string_view pattern, float speed, bool along_u,
                 std::initializer_list<std::string_view> materials) {
  int n = 0;
  if (auto* r = obj.get_component<engine::MeshRenderer>();
      r && uses_pattern(*r, pattern, materials)) {
    if (along_u && !obj.get_component<MovingTextures_2>()) {
      obj.add_component<MovingTextures_2>().speed = speed;
      ++n;
    } else if (!along_u && !obj.get_component<MovingTextures>()) {
      obj.add_component<MovingTextures>().speed = speed;
      ++n;
    }
  }
  for (const auto& ch : obj.children()) n += scroll_under(*ch, pattern, speed, along_u, materials);
  return n;
}

// A plain lit box under `parent` (visual only: the car rolls over the pad's frame unhindered).
void frame_bar(engine::Engine& eng, engine::GameObject& parent, const char* name, glm::vec3 at,
               glm::vec3 size, const std::shared_ptr<engine::Material>& mat) {
  engine::GameObject& bar = eng.create_object(name, &parent);
  bar.transform().set_local_position(at);
  bar.transform().set_local_scale(size);
  auto& r = bar.add_component<engine::MeshRenderer>();
  r.mesh = engine::cube_mesh();
  r.shared_materials.push_back(mat);
  r.cast_shadows = false;
}

}  // namespace

engine::GameObject& add_mirror(engine::Engine& engine, engine::GameObject* parent, std::string name,
                               glm::vec3 local_position, glm::vec2 size, glm::vec4 tint,
                               glm::vec3 up, int texture_size) {
  engine::GameObject& go = engine.create_object(std::move(name), parent);
  go.set_layer(kMirrorLayer);
  go.transform().set_local_position(local_position);
  go.transform().set_local_rotation(glm::rotation(glm::vec3(0.f, 1.f, 0.f), glm::normalize(up)));
  go.transform().set_local_scale({size.x, 1.f, size.y});
  auto& r = go.add_component<engine::MeshRenderer>();
  r.mesh = engine::plane_mesh();
  r.cast_shadows = false;
  auto mat = std::make_shared<engine::Material>("Mirror");
  mat->set_name("Mirror");
  mat->set_color(tint);
  mat->declare_texture("_ReflectionTex");
  r.shared_materials.push_back(std::move(mat));
  go.add_component<Sheesha>().m_TextureSize = texture_size;
  return go;
}

int add_scrolling(engine::GameObject& root, std::string_view pattern, float speed, bool along_u,
                  std::initializer_list<std::string_view> materials) {
  return scroll_under(root, pattern, speed, along_u, materials);
}

void dress_level(engine::GameObject& level_root, bool mirror_pad) {
  add_scrolling(level_root, "stripes", 0.35f, false, {"Bridge", "Ramp", "Plank"});
  add_scrolling(level_root, "checker", 0.25f, true, {"Finish", "FinishBanner"});
  if (!mirror_pad) return;
  // A mirror pad just past the start, where the chase camera looks at the car on it.
  engine::GameObject* start = level_root.find_descendant("StartPoint");
  if (!start) return;
  const glm::vec3 at = start->transform().local_position();
  const glm::vec3 ahead = start->transform().local_rotation() * glm::vec3(0.f, 0.f, 1.f);
  // The start point floats a metre above the road; the glass lies just on it.
  const glm::vec3 centre = at + ahead * 14.f + glm::vec3(0.f, -kStartLift + kGlassLift, 0.f);
  engine::Engine& eng = level_root.engine();
  // Slightly cool silver: the sky it mostly shows reads as glass rather than as paint, and the
  // car's reflection keeps its colour.
  engine::GameObject& pad =
      add_mirror(eng, &level_root, "MirrorPad", centre, kPadSize, {0.68f, 0.74f, 0.8f, 1.f});
  pad.transform().set_local_rotation(start->transform().local_rotation());
  // A raised steel frame round the glass: a mirror set into the road, not a patch of paint.
  engine::GameObject& frame = eng.create_object("MirrorFrame", &level_root);
  frame.transform().set_local_position(centre - glm::vec3(0.f, kGlassLift, 0.f));
  frame.transform().set_local_rotation(start->transform().local_rotation());
  auto steel = std::make_shared<engine::Material>("Standard");
  steel->set_name("MirrorFrame");
  steel->set_color({0.62f, 0.64f, 0.68f, 1.f});
  const float y = kFrameHeight * 0.5f - kFrameSink;
  const float h = kFrameHeight + kFrameSink;
  const float hx = kPadSize.x * 0.5f + kFrameWidth * 0.5f;
  const float hz = kPadSize.y * 0.5f + kFrameWidth * 0.5f;
  frame_bar(eng, frame, "Left", {-hx, y, 0.f}, {kFrameWidth, h, kPadSize.y}, steel);
  frame_bar(eng, frame, "Right", {hx, y, 0.f}, {kFrameWidth, h, kPadSize.y}, steel);
  frame_bar(eng, frame, "Near", {0.f, y, -hz}, {kPadSize.x + 2.f * kFrameWidth, h, kFrameWidth},
            steel);
  frame_bar(eng, frame, "Far", {0.f, y, hz}, {kPadSize.x + 2.f * kFrameWidth, h, kFrameWidth},
            steel);
}

}  // namespace fx
