// CameraChange: one car's four views switched in turn, on a small scene built in code.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "game/level/CameraChange.h"

namespace {

class CameraChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.set_prefs(&prefs_);
    engine_.register_scene(1, [this](engine::Scene& s) {
      engine::Engine& e = s.engine();
      auto& car = e.create_object("Car");
      const char* names[4] = {"cam1", "cam2", "cam3", "mainCam"};
      for (int i = 0; i < 4; ++i) {
        auto& cam = e.create_object(names[i], i < 3 ? &car : nullptr);
        cam.add_component<engine::Camera>();
        cam.set_active(i == 3);  // the chase view is on when the level starts
        cams_[i] = cam;
      }
      auto& cc = car.add_component<CameraChange>();
      cc.cam1 = cams_[0];
      cc.cam2 = cams_[1];
      cc.cam3 = cams_[2];
      cc.mainCam = cams_[3];
      cc.camNo = 3;  // whatever the scene holds, the switch starts from the first view
      switcher_ = cc;
    });
    engine_.load_scene_now(1);
    engine_.step_frame(1.f / 60.f);
  }

  // Which of cam1, cam2, cam3, mainCam are on, as "1000" and so on.
  std::string on() const {
    std::string s;
    for (const auto& c : cams_) s += c->active_self() ? '1' : '0';
    return s;
  }

  engine::MemorySaveStore prefs_;
  engine::Engine engine_;
  std::array<engine::Handle<engine::GameObject>, 4> cams_;
  engine::Handle<CameraChange> switcher_;
};

TEST_F(CameraChangeTest, FiveUsesCycleThroughTheFourViewsAndBack) {
  ASSERT_TRUE(switcher_);
  EXPECT_EQ(switcher_->camNo, 1);
  const char* expected[5] = {"1000", "0100", "0010", "0001", "1000"};
  for (int i = 0; i < 5; ++i) {
    switcher_->CamChangeMethod();
    EXPECT_EQ(on(), expected[i]) << "use " << i + 1;
  }
  EXPECT_EQ(engine_.log().count("Change Camera"), 5u);
}

TEST_F(CameraChangeTest, AnUnknownCameraNumberOnlyLogs) {
  for (int bad : {0, 5, -1}) {
    switcher_->camNo = bad;
    switcher_->CamChangeMethod();
    EXPECT_EQ(on(), "0001") << "camNo " << bad;
    EXPECT_EQ(switcher_->camNo, bad);
  }
  EXPECT_EQ(engine_.log().count("Change Camera"), 3u);
}

}  // namespace
