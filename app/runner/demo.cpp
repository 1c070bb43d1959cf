/*
 * Supplies the demo's scenario as a string literal, so the returned view stays valid for the whole
 * run.
 */
#include "app/runner/demo.h"

namespace runner {

std::string_view demo_script() {
  return R"(# From the menu into checkpoint level 1, then drive for a few seconds.
run 1
menu play
run 0.5
menu select
run 0.5
menu checkpoint
run 0.5
menu level1
until scene 1 within 10
run 1
input throttle 1
run 4
input throttle 0
input brake 1
run 1
)";
}

}  // namespace runner
