# Precompiled headers for the sanitizer builds of `./dev test`: the test framework and the
# engine's header, which nearly every source file includes, are otherwise parsed again for each
# file, in each build directory. Off by default, so that the release build still proves that
# every file includes what it uses.
option(STUNTCAR_PCH "Precompile the common headers (gtest, engine/engine.h)" OFF)
if(STUNTCAR_PCH)
  foreach(t engine vehicle sdk game runner desktop)
    if(TARGET ${t})
      get_target_property(t_type ${t} TYPE)
      if(t_type STREQUAL "STATIC_LIBRARY")
        target_precompile_headers(${t} PRIVATE "${PROJECT_SOURCE_DIR}/engine/engine.h")
      endif()
    endif()
  endforeach()
  foreach(t test_engine test_vehicle test_sdk test_game test_runner test_desktop)
    if(TARGET ${t})
      target_precompile_headers(${t} PRIVATE <gtest/gtest.h> "${PROJECT_SOURCE_DIR}/engine/engine.h")
    endif()
  endforeach()
endif()
