# Desktop tests that need more than a folder glob: the Xvfb screenshot tour, and the render
# benchmark's link to the window front-end.
if(STUNTCAR_DESKTOP)
  add_executable(check_screenshots ${PROJECT_SOURCE_DIR}/tests/xvfb/check_screenshots.cpp)
  target_link_libraries(check_screenshots PRIVATE PkgConfig::STB)
  add_test(NAME desktop.xvfb_tour
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/xvfb/run_tour.sh $<TARGET_FILE:stuntcar>
                   $<TARGET_FILE:check_screenshots> ${PROJECT_SOURCE_DIR}/tests/xvfb/tour.scn
                   ${CMAKE_BINARY_DIR}/xvfb-tour)
  # The tour draws only the frames it looks at (and a few stretches): about 10 s.
  set_tests_properties(desktop.xvfb_tour PROPERTIES
                       SKIP_RETURN_CODE 77
                       TIMEOUT 120
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  # The screens a reviewer looks at, in build/xvfb-gallery/NAME.png.
  add_test(NAME desktop.xvfb_gallery
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/xvfb/run_tour.sh $<TARGET_FILE:stuntcar>
                   $<TARGET_FILE:check_screenshots> ${PROJECT_SOURCE_DIR}/tests/xvfb/gallery.scn
                   ${CMAKE_BINARY_DIR}/xvfb-gallery --gallery)
  set_tests_properties(desktop.xvfb_gallery PROPERTIES
                       SKIP_RETURN_CODE 77
                       TIMEOUT 120
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  # The effect scenarios and the showroom's eight cars, each checked by its own pixel
  # statistics; PNGs in build/xvfb-fire/, xvfb-skid/, xvfb-finish/ and xvfb-showroom/. Only the
  # frames before a screenshot are drawn: a few seconds each.
  foreach(scene fire:effects_fire skid:effects_skid finish:effects_finish showroom:showroom_cars)
    string(REPLACE ":" ";" fields ${scene})
    list(GET fields 0 check)
    list(GET fields 1 script)
    add_test(NAME desktop.xvfb_${check}
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/xvfb/run_tour.sh $<TARGET_FILE:stuntcar>
                     $<TARGET_FILE:check_screenshots> ${PROJECT_SOURCE_DIR}/tests/xvfb/${script}.scn
                     ${CMAKE_BINARY_DIR}/xvfb-${check} --${check})
    set_tests_properties(desktop.xvfb_${check} PROPERTIES
                         SKIP_RETURN_CODE 77
                         TIMEOUT 120
                         ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endforeach()
  # The themed worlds of the key levels, by pixel statistics.
  add_executable(check_worlds ${PROJECT_SOURCE_DIR}/tests/xvfb/check_worlds.cpp)
  target_link_libraries(check_worlds PRIVATE PkgConfig::STB)
  add_test(NAME desktop.xvfb_worlds
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/xvfb/run_tour.sh $<TARGET_FILE:stuntcar>
                   $<TARGET_FILE:check_worlds> ${PROJECT_SOURCE_DIR}/tests/xvfb/worlds.scn
                   ${CMAKE_BINARY_DIR}/xvfb-worlds)
  set_tests_properties(desktop.xvfb_worlds PROPERTIES
                       SKIP_RETURN_CODE 77
                       TIMEOUT 400
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  if(TARGET stuntcar_bench)
    target_link_libraries(stuntcar_bench PRIVATE desktop)
    target_compile_definitions(stuntcar_bench PRIVATE STUNTCAR_BENCH_DESKTOP=1)
  endif()
endif()

# A replay of every level, recorded by the autopilot and proved again in fresh processes.
add_test(NAME replay.verify_all_levels
         COMMAND ${CMAKE_COMMAND} -DSTUNTCAR=$<TARGET_FILE:stuntcar>
                 -DSCRIPT=${PROJECT_SOURCE_DIR}/tests/replay/record_all_levels.scn
                 -DDIR=${CMAKE_BINARY_DIR}/replay-all-levels
                 -P ${PROJECT_SOURCE_DIR}/tests/replay/verify_all_levels.cmake)
set_tests_properties(replay.verify_all_levels PROPERTIES
                     ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
