#include "app/desktop/gl_driver_warmup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for one scope (unset for nullptr), then puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct WarmupCase {
  const char* display;
  const char* video_driver;
  bool starts;
};

class GlDriverWarmupTest : public ::testing::TestWithParam<WarmupCase> {};

// Only a window on X gets the worker; one on another SDL driver must not open an X connection.
// A display that cannot be reached ends the worker at once: finish() does not hang.
TEST_P(GlDriverWarmupTest, StartsOnlyForAWindowOnX) {
  const WarmupCase& c = GetParam();
  ScopedEnv display("DISPLAY", c.display);
  ScopedEnv driver("SDL_VIDEODRIVER", c.video_driver);
  desktop::GlDriverWarmup warmup;
  warmup.start();
  EXPECT_EQ(warmup.started(), c.starts);
  warmup.finish();
  EXPECT_FALSE(warmup.started());
  warmup.finish();  // twice is harmless
}

INSTANTIATE_TEST_SUITE_P(Environments, GlDriverWarmupTest,
                         ::testing::Values(WarmupCase{nullptr, nullptr, false},
                                           WarmupCase{"", nullptr, false},
                                           WarmupCase{":9999", "offscreen", false},
                                           WarmupCase{":9999", "wayland", false},
                                           WarmupCase{":9999", nullptr, true},
                                           WarmupCase{":9999", "x11", true}));

}  // namespace
