// Layout rectangles, buttons through interface groups, texts and sliders.
#include "engine/ui.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/animation.h"
#include "engine/engine.h"

using namespace engine;

namespace {

// Rectangles are x, y, width, height, with y growing upwards: an anchor of 1 in y is the parent's
// top edge.
struct RectCase {
  const char* name;
  glm::vec2 anchor_min, anchor_max, offset_min, offset_max;
  glm::vec4 parent, expected;
};

class UiRectResolve : public ::testing::TestWithParam<RectCase> {};

// Each edge is parent origin + anchor * parent size + offset. For the centred box the left edge is
// 0.5 * 1280 - 50 = 590 and the right 0.5 * 1280 + 50 = 690, giving a width of 100.
TEST_P(UiRectResolve, AnchorsAreFractionsOfTheParentAndOffsetsArePixels) {
  Engine engine;
  auto& r = engine.create_object("W").add_component<UiRect>();
  const RectCase& c = GetParam();
  r.anchor_min = c.anchor_min;
  r.anchor_max = c.anchor_max;
  r.offset_min = c.offset_min;
  r.offset_max = c.offset_max;
  const glm::vec4 got = r.resolve(c.parent);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << c.name << " " << i;
}

// The offset parent shows that the origin counts as well as the size: the strip's bottom is 50 +
// 300 - 60 = 290 and its top 350, so it is 60 high. For the stretched case the negative maximum
// offsets pull the far edges inwards, 1280 - 10 - 10 = 1260.
INSTANTIATE_TEST_SUITE_P(Cases, UiRectResolve,
                         ::testing::Values(RectCase{"centred box",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {-50, -20},
                                                    {50, 20},
                                                    {0, 0, 1280, 720},
                                                    {590, 340, 100, 40}},
                                           RectCase{"stretched with margin",
                                                    {0, 0},
                                                    {1, 1},
                                                    {10, 10},
                                                    {-10, -10},
                                                    {0, 0, 1280, 720},
                                                    {10, 10, 1260, 700}},
                                           RectCase{"top strip in an offset parent",
                                                    {0, 1},
                                                    {1, 1},
                                                    {0, -60},
                                                    {0, 0},
                                                    {100, 50, 400, 300},
                                                    {100, 290, 400, 60}},
                                           RectCase{"bottom-right corner",
                                                    {1, 0},
                                                    {1, 0},
                                                    {-120, 20},
                                                    {-20, 70},
                                                    {0, 0, 1280, 720},
                                                    {1160, 20, 100, 50}}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // suffixes, so "centred box" becomes "centred_box"; case names must
                           // stay distinct after this. The cast matters because isalnum is
                           // undefined for negative char values.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(UiRectTest, BoxAndStretchHelpers) {
  Engine engine;
  auto& r = engine.create_object("W").add_component<UiRect>();
  // The second argument places the centre of the box relative to the anchor: x is 1280 - 60 - 100
  // / 2 = 1170 and y is 720 - 30 - 40 / 2 = 670.
  r.set_box({1, 1}, {-60, -30}, {100, 40});
  EXPECT_EQ(r.resolve({0, 0, 1280, 720}), glm::vec4(1170, 670, 100, 40));
  // The margin applies to all four sides, so the width is 200 - 2 * 5 = 190. It must also replace
  // the anchors left by set_box.
  r.set_stretch(5);
  EXPECT_EQ(r.resolve({0, 0, 200, 100}), glm::vec4(5, 5, 190, 90));
}

// A button two levels below a panel, so that tests can act on either ancestor. Members initialise
// in declaration order, which the references rely on: the engine first, then each parent before
// its child.
class ButtonTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject& panel = engine.create_object("Panel");
  GameObject& row = engine.create_object("Row", &panel);
  GameObject& obj = engine.create_object("Button", &row);
  Button& button = obj.add_component<Button>();
  int clicks = 0;
  void SetUp() override {
    button.on_click.push_back([this] { ++clicks; });
  }
};

struct GroupCase {
  const char* name;
  bool on_panel_interactable;
  bool panel_group_enabled;
  bool on_row_interactable;
  bool button_interactable;
  bool expected;
};
// ButtonTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ButtonGroupTest : public ButtonTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(ButtonGroupTest, InteractableOnlyIfEveryEnabledGroupAboveAllowsIt) {
  const GroupCase& c = GetParam();
  auto& pg = panel.add_component<CanvasGroup>();
  pg.interactable = c.on_panel_interactable;
  // A disabled group has no say: the third case closes the panel's group but disables it, and the
  // button still clicks.
  pg.set_enabled(c.panel_group_enabled);
  row.add_component<CanvasGroup>().interactable = c.on_row_interactable;
  button.interactable = c.button_interactable;
  EXPECT_EQ(button.is_interactable(), c.expected) << c.name;
  // click() reports whether the click went through, and the listeners must run exactly when it
  // returns true.
  EXPECT_EQ(button.click(), c.expected) << c.name;
  EXPECT_EQ(clicks, c.expected ? 1 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonGroupTest,
    ::testing::Values(GroupCase{"all open", true, true, true, true, true},
                      GroupCase{"panel closed", false, true, true, true, false},
                      GroupCase{"closed panel group disabled", false, false, true, true, true},
                      GroupCase{"row closed", true, true, false, true, false},
                      GroupCase{"button off", true, true, true, false, false}));

TEST_F(ButtonTest, InactiveOrDisabledButtonDoesNotClick) {
  button.set_enabled(false);
  EXPECT_FALSE(button.click());
  // Enabled again so that the inactive panel, two levels up, is the only thing left to block the
  // click.
  button.set_enabled(true);
  panel.set_active(false);
  EXPECT_FALSE(button.click());
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, ListenerThatDestroysTheButtonStopsTheRestSafely) {
  // Inserted ahead of the counting listener from SetUp, so the button is gone before that one's
  // turn. click() still returns true, while the count stays 0. `obj` and `button` dangle
  // afterwards, hence the checks use only `row` and `clicks`.
  button.on_click.insert(button.on_click.begin(), [this] { engine.destroy_immediate(obj); });
  EXPECT_TRUE(button.click());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(row.child_count(), 0u);
}

TEST_F(ButtonTest, HeldControlIsReleasedEvenAfterItStopsBeingInteractable) {
  int downs = 0, ups = 0;
  button.on_pointer_down.push_back([&] { ++downs; });
  button.on_pointer_up.push_back([&] { ++ups; });
  button.pointer_down();
  // A second press while held is ignored, so `downs` stays at 1.
  button.pointer_down();
  EXPECT_TRUE(button.pressed());
  button.interactable = false;
  // Release depends on the held state, not on `interactable`; otherwise a control switched off
  // mid-press would stay pressed. The new press that follows is refused.
  button.pointer_up();
  EXPECT_FALSE(button.pressed());
  button.pointer_down();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
}

TEST(TextTest, SetIntWritesDecimalWithoutGrowingTheBuffer) {
  Engine engine;
  auto& t = engine.create_object("T").add_component<Text>();
  // These 36 characters reserve more room than the longest value needs, which is LLONG_MIN with 20
  // including its sign.
  t.set_text("a placeholder longer than any number");
  const char* buffer = t.text().data();
  // LLONG_MIN is the awkward value, as its magnitude does not fit in a long long and cannot be had
  // by plain negation.
  for (auto [v, s] : {std::pair<long long, const char*>{0, "0"},
                      {1250, "1250"},
                      {-7, "-7"},
                      {LLONG_MAX, "9223372036854775807"},
                      {LLONG_MIN, "-9223372036854775808"}}) {
    t.set_int(v);
    EXPECT_EQ(t.text(), s);
    EXPECT_EQ(t.text().data(), buffer) << "reused the buffer for " << s;
  }
}

TEST(SliderTest, ValueIsClampedToTheRange) {
  Engine engine;
  auto& s = engine.create_object("S").add_component<Slider>();
  // Set before any value, because set_value clamps against these bounds.
  s.min_value = 0.f;
  s.max_value = 10.f;
  s.set_value(12.f);
  EXPECT_EQ(s.value(), 10.f);
  s.set_value(-1.f);
  EXPECT_EQ(s.value(), 0.f);
  s.set_value(3.5f);
  EXPECT_EQ(s.value(), 3.5f);
}

}  // namespace

namespace {

// A fade over 0.5 s reaches its alpha on time, a state played mid-fade starts from where the
// panel is, an unknown state changes nothing, and game time at 0 holds the fade.
TEST(AnimatorTest, StatesFadeTheCanvasGroupInGameTime) {
  Engine engine;
  engine.register_scene(0, [](Scene& s) {
    auto& panel = s.engine().create_object("Panel");
    panel.add_component<CanvasGroup>().alpha = 0.f;
    auto& a = panel.add_component<Animator>();
    // Each state is a name, a target alpha and a fade time in seconds.
    a.states = {{"Show", 1.f, 0.5f}, {"Hide", 0.f, 0.5f}, {"Gone", 0.f, 0.f}};
  });
  engine.load_scene_now(0);
  GameObject& panel = *engine.active_scene()->roots().front();
  auto& group = *panel.get_component<CanvasGroup>();
  auto& anim = *panel.get_component<Animator>();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.step_frame(1.f / 60.f);
  };
  frames(1);
  anim.play("Show");
  // 15 frames are 0.25 s, half of the fade. The tolerance of 0.04 allows for one frame more or
  // less, a step of 1/30.
  frames(15);
  EXPECT_NEAR(group.alpha, 0.5f, 0.04f);
  engine.time().set_time_scale(0.f);
  frames(30);
  EXPECT_NEAR(group.alpha, 0.5f, 0.04f);
  engine.time().set_time_scale(1.f);
  // 31 scaled frames in total, one more than the 30 that 0.5 s takes, so the fade has ended and
  // alpha must rest at exactly 1.
  frames(16);
  EXPECT_FLOAT_EQ(group.alpha, 1.f);
  anim.play("Hide");
  frames(15);
  const float mid = group.alpha;
  EXPECT_NEAR(mid, 0.5f, 0.04f);
  anim.play("Show");  // from where it is, not from 0
  frames(1);
  EXPECT_GT(group.alpha, mid);
  // An unknown name is still recorded as the current state and counted as a play, but it must not
  // pull alpha back down.
  anim.play("Dance");
  frames(40);
  EXPECT_EQ(anim.current_state(), "Dance");
  EXPECT_GT(group.alpha, mid);
  // With a fade time of 0 the alpha is applied inside play(), so no frame is stepped before the
  // check.
  anim.play("Gone");
  EXPECT_FLOAT_EQ(group.alpha, 0.f);
  // Show, Hide, Show, Dance and Gone: repeated and unknown names count too.
  EXPECT_EQ(anim.play_count(), 5);
}

}  // namespace
