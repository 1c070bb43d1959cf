# Precompiled headers for the sanitizer builds of `./dev test`: the test framework and the
# standard and glm headers that the engine's common headers pull in are otherwise parsed again
# for each file, in each build directory. Only headers from outside the project: a precompiled
# project header would make every file of a target depend on it and on all it includes, so
# touching one engine header would rebuild files that never include it. Off by default, so
# that the release build still proves that every file includes what it uses.
option(STUNTCAR_PCH "Precompile the common outside headers (gtest, the standard library, glm)" OFF)
if(STUNTCAR_PCH)
  set(stuntcar_pch_headers
      <algorithm> <chrono> <cstdint> <deque> <functional> <map> <memory> <mutex> <optional>
      <random> <string> <string_view> <type_traits> <vector> <glm/glm.hpp>
      <glm/gtc/quaternion.hpp>)
  foreach(t engine vehicle sdk game runner desktop)
    if(TARGET ${t})
      get_target_property(t_type ${t} TYPE)
      if(t_type STREQUAL "STATIC_LIBRARY")
        target_precompile_headers(${t} PRIVATE ${stuntcar_pch_headers})
      endif()
    endif()
  endforeach()
  foreach(t test_engine test_vehicle test_sdk test_game test_runner test_desktop)
    if(TARGET ${t})
      target_precompile_headers(${t} PRIVATE <gtest/gtest.h> ${stuntcar_pch_headers})
    endif()
  endforeach()
endif()
