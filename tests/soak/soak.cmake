# The soak (tests/soak/): the real game, headless, played by a seeded random player while every
# frame is checked. ctest runs two short ones; `./dev soak [FRAMES]` a long one.
file(GLOB soak_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/soak/*.cpp)
add_executable(stuntcar_soak ${soak_srcs})
target_link_libraries(stuntcar_soak PRIVATE runner)
target_include_directories(stuntcar_soak PRIVATE ${PROJECT_SOURCE_DIR})
# Relaunches more often than a long soak, so that a short run crosses a few of them.
add_test(NAME soak.short COMMAND stuntcar_soak --frames 100000 --seed 1 --relaunch-mean 5000)
set_tests_properties(soak.short PROPERTIES
                     ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
# One long launch (no random relaunches), which shows growth that a relaunch would clear. Memory
# is measured only without sanitizers, so only the plain builds run it.
if(NOT STUNTCAR_SANITIZE AND NOT STUNTCAR_TSAN)
  add_test(NAME soak.one_launch COMMAND stuntcar_soak --frames 600000 --seed 4 --relaunch-mean 0)
endif()
