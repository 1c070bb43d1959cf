# Records a replay of each of the 32 levels with the autopilot (record_all_levels.scn), then
# drives every replay again with `stuntcar --headless --verify-replay` in a fresh process: each
# must reach the finish at its recorded step, at the best time the run stored.
#
#   cmake -DSTUNTCAR=path/to/stuntcar -DSCRIPT=record_all_levels.scn -DDIR=work/dir -P this file
foreach(v STUNTCAR SCRIPT DIR)
  if(NOT ${v})
    message(FATAL_ERROR "-D${v}=... is needed")
  endif()
endforeach()

execute_process(COMMAND ${STUNTCAR} --headless --script ${SCRIPT} --save-dir ${DIR} --fresh
                        --seed 1
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "recording failed (${rc}):\n${out}\n${err}")
endif()

set(levels)
foreach(n RANGE 1 20)
  list(APPEND levels 0_${n})
endforeach()
foreach(n RANGE 1 10)
  list(APPEND levels 1_${n})
endforeach()
list(APPEND levels 3_5 4_5)

set(failed 0)
foreach(level ${levels})
  string(REGEX MATCH "best_${level} = ([0-9]+)" found "${out}")
  set(best_ms ${CMAKE_MATCH_1})
  execute_process(COMMAND ${STUNTCAR} --headless --verify-replay ${DIR}/replays/${level}.replay
                  RESULT_VARIABLE vrc OUTPUT_VARIABLE vout ERROR_VARIABLE verr)
  string(STRIP "${vout}" vout)
  if(NOT vrc EQUAL 0 OR NOT vout MATCHES "^finish ([0-9]+)\\.([0-9][0-9][0-9])$")
    message(SEND_ERROR "${level}: exit ${vrc}: ${vout} ${verr}")
    math(EXPR failed "${failed} + 1")
    continue()
  endif()
  # "finish 23.417" against the stored best 23417 ms.
  math(EXPR verified_ms "${CMAKE_MATCH_1} * 1000 + ${CMAKE_MATCH_2}")
  if(NOT best_ms OR NOT verified_ms EQUAL best_ms)
    message(SEND_ERROR "${level}: verified ${verified_ms} ms, the run stored '${best_ms}'")
    math(EXPR failed "${failed} + 1")
    continue()
  endif()
  message(STATUS "${level}: ${vout}")
endforeach()
if(failed GREATER 0)
  message(FATAL_ERROR "${failed} of 32 replays did not verify")
endif()
