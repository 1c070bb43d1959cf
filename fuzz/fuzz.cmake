# libFuzzer targets, one per input the game reads from outside: level files, the settings file,
# scenario scripts, the save database and the car roster. They need clang and the sanitizers:
#   CC=clang CXX=clang++ cmake -DSTUNTCAR_FUZZ=ON -DSTUNTCAR_SANITIZE=ON -DSTUNTCAR_DESKTOP=OFF
# `./dev fuzz [SECONDS]` runs them; `./dev test` replays fuzz/regressions/ and fuzzes briefly.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "STUNTCAR_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
endif()
if(NOT STUNTCAR_SANITIZE)
  message(FATAL_ERROR "STUNTCAR_FUZZ needs STUNTCAR_SANITIZE=ON (findings are sanitizer reports)")
endif()

# Coverage feedback from every library a target reaches; only the targets link libFuzzer's main.
foreach(lib engine vehicle sdk game runner)
  get_target_property(lib_type ${lib} TYPE)
  if(lib_type STREQUAL "STATIC_LIBRARY")
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endforeach()

add_custom_target(fuzzers)
function(stuntcar_fuzzer name lib)
  add_executable(fuzz_${name} ${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${lib})
  # The targets sit beside the tests: they see the whole tree, like them.
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers fuzz_${name})
endfunction()

stuntcar_fuzzer(track game)
stuntcar_fuzzer(settings game)
stuntcar_fuzzer(scenario runner)
stuntcar_fuzzer(store engine)
stuntcar_fuzzer(cars vehicle)
