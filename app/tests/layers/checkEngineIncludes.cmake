# Checks that the program sees the engine as an embedder does, through the
# public headers alone: none of its include folders lies in the engine's
# source tree (core/, bundle/, ext/), where every header of the libraries is.
# cmake -DINCLUDES=<file> -DSOURCE=<tree> -P checkEngineIncludes.cmake
# INCLUDES holds, per target, a line "<target>: <folder>|<folder>|...".
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${INCLUDES}" lines)
if(lines STREQUAL "")
  message(FATAL_ERROR "engine includes: ${INCLUDES} names no target")
endif()
set(faults "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([^:]+): (.*)$" _ "${line}")
  set(target "${CMAKE_MATCH_1}")
  string(REPLACE "|" ";" folders "${CMAKE_MATCH_2}")
  foreach(folder IN LISTS folders)
    cmake_path(NORMAL_PATH folder)
    foreach(part core bundle ext)
      cmake_path(SET engine_part NORMALIZE "${SOURCE}/${part}")
      cmake_path(IS_PREFIX engine_part "${folder}" inside)
      if(inside)
        list(APPEND faults "${target} includes ${folder}, in the engine's sources")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "engine includes:\n  ${text}")
endif()
list(LENGTH lines count)
message(STATUS "engine includes: ${count} targets see the public headers only")
