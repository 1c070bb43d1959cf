// Interface layout and hit testing on a small canvas built in code.
#include "app/desktop/ui_layout.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ui.h"

namespace {

class UiLayoutTest : public ::testing::Test {
 protected:
  // Widgets are added straight to the loaded scene, under a canvas with default settings.
  void SetUp() override {
    engine_.set_prefs(&prefs_);
    engine_.register_scene(0, [](engine::Scene&) {});
    engine_.load_scene_now(0);
    canvas_ = &engine_.create_object("Canvas");
    canvas_->add_component<engine::Canvas>();
  }

  // The centre is an offset from the anchor point in reference pixels, with y growing upwards. The
  // default anchor is the middle of the parent, which is pixel (640, 360) for a canvas child at
  // 1280 x 720.
  engine::GameObject& widget(const char* name, engine::GameObject& parent, glm::vec2 centre,
                             glm::vec2 size, glm::vec2 anchor = {0.5f, 0.5f}) {
    auto& go = engine_.create_object(name, &parent);
    go.add_component<engine::UiRect>().set_box(anchor, centre, size);
    return go;
  }
  // The image gives the button a face that can receive presses, and widgets made later under the
  // same parent are drawn over it.
  engine::Button& button(const char* name, engine::GameObject& parent, glm::vec2 centre,
                         glm::vec2 size) {
    auto& go = widget(name, parent, centre, size);
    go.add_component<engine::Image>();
    return go.add_component<engine::Button>();
  }

  engine::MemorySaveStore prefs_;
  engine::Engine engine_;
  engine::GameObject* canvas_ = nullptr;
  desktop::UiLayout layout_;
};

// The scale is the window height divided by 720. The 1920 x 720 case keeps scale 1 although it is
// wider, which shows that width plays no part.
TEST_F(UiLayoutTest, ScalesWithTheWindowHeightAndKeepsAnchors) {
  auto& corner = widget("Corner", *canvas_, {-60, -30}, {100, 40}, {1.f, 1.f});
  struct Case {
    glm::ivec2 screen;
    float scale;
  };
  for (const Case& c : {Case{{1280, 720}, 1.f}, Case{{2560, 1440}, 2.f}, Case{{1920, 720}, 1.f},
                        Case{{640, 360}, 0.5f}}) {
    layout_.build(engine_, c.screen);
    EXPECT_FLOAT_EQ(layout_.scale(), c.scale);
    const desktop::UiNode* n = layout_.node_of(&corner);
    // The box centre lies 60 left of and 30 below the corner, and half the size is 50 by 20, which
    // leaves a gap of 10 on both sides. At 2560 x 1440 that gap doubles to 20 pixels, so the right
    // edge is at 2540.
    ASSERT_NE(n, nullptr);
    // Anchored to the top-right corner: 10 reference pixels from the right and top edges.
    EXPECT_NEAR(n->rect.x + n->rect.z, c.screen.x - 10 * c.scale, 1e-3f);
    EXPECT_NEAR(n->rect.y + n->rect.w, c.screen.y - 10 * c.scale, 1e-3f);
    EXPECT_NEAR(n->rect.z, 100 * c.scale, 1e-3f);
  }
}

// On screen Under spans x 540 to 740 and Over 590 to 790, so x = 550 meets Under alone and x = 680
// lies in both.
TEST_F(UiLayoutTest, TopmostTargetWinsAndPanelsBlockWhatIsBelow) {
  auto& under = button("Under", *canvas_, {0, 0}, {200, 100});
  auto& over = button("Over", *canvas_, {50, 0}, {200, 100});
  layout_.build(engine_, {1280, 720});
  EXPECT_EQ(layout_.hit_button({640 - 90, 360}), &under);  // only Under is there
  EXPECT_EQ(layout_.hit_button({640 + 40, 360}), &over);   // both: the later one is on top
  EXPECT_EQ(layout_.hit_button({10, 10}), nullptr);

  // A plain panel drawn after both swallows presses on them.
  auto& panel = widget("Panel", *canvas_, {0, 0}, {600, 400});
  panel.add_component<engine::Image>();
  layout_.build(engine_, {1280, 720});
  // The panel has no button on itself or on a parent, so the press ends there with no result
  // instead of falling through to Over.
  EXPECT_EQ(layout_.hit_button({640 + 40, 360}), nullptr);
  // ...unless it is not a raycast target.
  panel.get_component<engine::Image>()->raycast_target = false;
  layout_.build(engine_, {1280, 720});
  EXPECT_EQ(layout_.hit_button({640 + 40, 360}), &over);
}

// Picture covers Under completely, so the expected button tells whether the raw image took the
// press. A missing texture makes no difference: what counts is that the component is enabled and
// is a raycast target.
TEST_F(UiLayoutTest, RawImageIsARaycastTargetLikeAnImage) {
  auto& under = button("Under", *canvas_, {0, 0}, {200, 100});
  auto& picture = widget("Picture", *canvas_, {0, 0}, {400, 300});
  auto& raw = picture.add_component<engine::RawImage>();
  struct Case {
    bool raycast_target, enabled, with_texture;
    engine::Button* expected;
  };
  // A single white pixel is enough, as only the presence of a texture varies between the cases.
  const auto pixels =
      std::make_shared<const engine::PixelImage>(engine::PixelImage{1, 1, {255, 255, 255, 255}});
  for (const Case& c : {Case{true, true, true, nullptr}, Case{true, true, false, nullptr},
                        Case{false, true, true, &under}, Case{true, false, true, &under}}) {
    raw.raycast_target = c.raycast_target;
    raw.set_enabled(c.enabled);
    raw.texture = c.with_texture ? pixels : nullptr;
    layout_.build(engine_, {1280, 720});
    EXPECT_EQ(layout_.hit_button({640, 360}), c.expected)
        << "raycast " << c.raycast_target << " enabled " << c.enabled << " texture "
        << c.with_texture;
  }
  // On a button it is the button's face: the press reaches the button.
  auto& icon_button = button("IconButton", *canvas_, {300, 0}, {120, 120});
  // This object carries an Image and a RawImage together. It spans x 880 to 1000, clear of
  // Picture, which ends at 840, so nothing else can affect the result.
  icon_button.game_object().add_component<engine::RawImage>().texture = pixels;
  layout_.build(engine_, {1280, 720});
  EXPECT_EQ(layout_.hit_button({640 + 300, 360}), &icon_button);
}

// The icon is the topmost target at the centre but has no button of its own, so the hit has to
// climb to its parent to find one.
TEST_F(UiLayoutTest, LabelInsideAButtonReachesTheButton) {
  auto& b = button("Play", *canvas_, {0, 0}, {300, 100});
  auto& label = widget("Label", b.game_object(), {0, 0}, {200, 60});
  label.add_component<engine::Image>();  // an icon over the button's face
  layout_.build(engine_, {1280, 720});
  EXPECT_EQ(layout_.hit_button({640, 360}), &b);
}

// Inside lies exactly over Below, so the result depends on the group's flag alone. The flag covers
// the group's children too: while it is off, even a real button inside is skipped.
TEST_F(UiLayoutTest, CanvasGroupThatDoesNotBlockRaycastsLetsPressesThrough) {
  auto& below = button("Below", *canvas_, {0, 0}, {200, 100});
  auto& group = widget("Group", *canvas_, {0, 0}, {800, 600});
  auto& cg = group.add_component<engine::CanvasGroup>();
  button("Inside", group, {0, 0}, {200, 100});
  cg.blocks_raycasts = false;
  layout_.build(engine_, {1280, 720});
  EXPECT_EQ(layout_.hit_button({640, 360}), &below);
  cg.blocks_raycasts = true;
  layout_.build(engine_, {1280, 720});
  EXPECT_EQ(layout_.hit_button({640, 360})->game_object().name(), "Inside");
}

TEST_F(UiLayoutTest, InactiveWidgetsAreNeitherLaidOutNorHit) {
  auto& b = button("Hidden", *canvas_, {0, 0}, {200, 100});
  b.game_object().set_active(false);
  layout_.build(engine_, {1280, 720});
  // An inactive object gets no node at all, so callers of node_of must be ready for null.
  EXPECT_EQ(layout_.node_of(&b.game_object()), nullptr);
  EXPECT_EQ(layout_.hit_button({640, 360}), nullptr);
}

// Low is created after TopButton, so the order in which the buttons were made cannot explain the
// result; the canvas order does.
TEST_F(UiLayoutTest, CanvasesDrawInSortOrderAndGroupAlphaMultiplies) {
  auto& top_canvas = engine_.create_object("Top");
  top_canvas.add_component<engine::Canvas>().sort_order = 5;
  auto& top_button = button("TopButton", top_canvas, {0, 0}, {100, 100});
  top_canvas.add_component<engine::CanvasGroup>().alpha = 0.5f;
  auto& low = button("Low", *canvas_, {0, 0}, {100, 100});
  auto& inner = low.game_object().add_component<engine::CanvasGroup>();
  inner.alpha = 0.5f;
  canvas_->add_component<engine::CanvasGroup>().alpha = 0.5f;
  layout_.build(engine_, {1280, 720});
  // The canvas with the higher sort order is later in draw order and wins the press.
  EXPECT_EQ(layout_.hit_button({640, 360}), &top_button);
  // The canvas group and the button's own group multiply: 0.5 x 0.5 = 0.25. TopButton has only its
  // own canvas's group above it and stays at 0.5, so alpha does not carry over between canvases.
  EXPECT_FLOAT_EQ(layout_.node_of(&low.game_object())->alpha, 0.25f);
  EXPECT_FLOAT_EQ(layout_.node_of(&top_button.game_object())->alpha, 0.5f);
  // Nodes are kept in draw order, so the last entry is the widget painted on top.
  const auto& nodes = layout_.nodes();
  EXPECT_EQ(nodes.back().object, &top_button.game_object());
}

}  // namespace
