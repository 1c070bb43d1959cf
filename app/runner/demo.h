// The built-in demo: a short scenario from the menu into the first checkpoint level.
#pragma once

#include <string_view>

namespace runner {

/// The demo's scenario text (same format as script files).
std::string_view demo_script();

}  // namespace runner
