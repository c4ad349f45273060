# Runs the layer check on small source trees, each with one fault or none,
# and checks that it passes or fails as it should and names the fault:
# cmake -DCHECK=<checkLayers.cmake> -DSCRATCH=<folder> -P checkLayersTest.cmake
cmake_minimum_required(VERSION 3.25)
# Each case removes its tree under SCRATCH first: without SCRATCH that would
# be a folder at the file system's root.
if(NOT IS_ABSOLUTE "${SCRATCH}")
  message(FATAL_ERROR "SCRATCH must name the folder of the test's trees (an absolute path)")
endif()

set(layers_text "0 log\n1 platform\n2 settings device\n3 ui/base ui/pages\n4 .\n")
set(failures "")

# case_tree(<name>): a fresh tree; case_file(<path> <include> ...) writes a
# source of it that includes the files named (a name starting with "<" is
# written as an angle include); case_allow(<line>) adds an allowed include.
macro(case_tree name)
  set(case_name "${name}")
  set(case_root "${SCRATCH}/${name}")
  file(REMOVE_RECURSE "${case_root}")
  file(MAKE_DIRECTORY "${case_root}/src")
  file(WRITE "${case_root}/layers.txt" "${layers_text}")
  file(WRITE "${case_root}/allowed.txt" "# allowed\n")
endmacro()

function(case_file path)
  set(text "#pragma once\n")
  foreach(name IN LISTS ARGN)
    if(name MATCHES "^<")
      string(APPEND text "#include ${name}>\n")
    else()
      string(APPEND text "  # include \"${name}\"\n")
    endif()
  endforeach()
  string(APPEND text "#include <vector>\n#include \"engineFamily/notHere.h\"\n")
  file(WRITE "${case_root}/src/${path}" "${text}")
endfunction()

function(case_allow line)
  file(APPEND "${case_root}/allowed.txt" "${line}\n")
endfunction()

# expect(PASS) or expect(FAIL <regex>): runs the check on the current tree.
function(expect outcome)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSRC=${case_root}/src -DLAYERS=${case_root}/layers.txt
            -DALLOWED=${case_root}/allowed.txt -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  if(outcome STREQUAL "PASS")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${case_name}: should pass, said:\n${said}")
    endif()
  else()
    string(REGEX REPLACE "[ \n]+" " " flat "${said}")
    if(rc EQUAL 0)
      list(APPEND failures "${case_name}: should fail, passed:\n${said}")
    elseif(NOT flat MATCHES "${ARGV1}")
      list(APPEND failures "${case_name}: should say '${ARGV1}', said:\n${said}")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# A sound tree: includes down and within a layer, by path from the top and
# by name beside the file, a class split over two sources, an engine header
# that is not in the tree.
case_tree(sound)
case_file(log/Log.h)
case_file(log/Log.cpp log/Log.h)
case_file(platform/Screen.h log/Log.h)
case_file(settings/Model.h Store.h)
case_file(settings/Model.cpp settings/Model.h ../platform/Screen.h)
case_file(settings/ModelFiles.cpp Model.h Store.h)
case_file(settings/Store.h <log/Log.h)
case_file(device/Reader.h settings/Model.h)
case_file(ui/base/Window.h)
case_file(ui/pages/Page.h ui/base/Window.h device/Reader.h)
case_file(ui/pages/Page.cpp ui/pages/Page.h)
case_file(main.cpp ui/pages/Page.h log/Log.h)
expect(PASS)

case_tree(upward)
case_file(log/Log.h)
case_file(platform/Screen.h log/Log.h)
case_file(platform/Screen.cpp platform/Screen.h settings/Model.h)
case_file(settings/Model.h)
expect(FAIL "platform/Screen.cpp -> settings/Model.h: points up, from platform \\(layer 1\\) to settings \\(layer 2\\)")

case_tree(upward_by_relative_name)
case_file(platform/Screen.cpp ../ui/base/Window.h)
case_file(ui/base/Window.h)
expect(FAIL "platform/Screen.cpp -> ui/base/Window.h: points up")

case_tree(upward_by_angle_include)
case_file(log/Log.cpp <platform/Screen.h)
case_file(platform/Screen.h)
expect(FAIL "log/Log.cpp -> platform/Screen.h: points up")

case_tree(upward_into_main)
case_file(ui/pages/Page.cpp ../../main.cpp)
case_file(main.cpp)
expect(FAIL "ui/pages/Page.cpp -> main.cpp: points up")

# A.h includes B.h, B.cpp includes A.h: each file alone is fine.
case_tree(circle_of_units)
case_file(settings/A.h B.h)
case_file(settings/B.h)
case_file(settings/B.cpp B.h A.h)
expect(FAIL "a circle of units: settings/(A -> settings/B -> settings/A|B -> settings/A -> settings/B)")

# The second source of a class closes the circle.
case_tree(circle_through_a_split_class)
case_file(settings/A.h)
case_file(settings/A.cpp A.h)
case_file(settings/AFiles.cpp A.h B.h)
case_file(settings/B.h)
case_file(settings/B.cpp B.h A.h)
expect(FAIL "a circle of units: settings/(A -> settings/B|B -> settings/A)")

# Two folders of one layer that include each other through different units.
case_tree(circle_of_folders)
case_file(settings/A.h device/B.h)
case_file(device/B.h)
case_file(device/C.h settings/D.h)
case_file(settings/D.h)
expect(FAIL "a circle of folders: (settings -> device -> settings|device -> settings -> device)")

case_tree(folder_in_no_layer)
case_file(log/Log.h)
case_file(extras/Thing.h log/Log.h)
expect(FAIL "extras/Thing.h: its folder extras stands in no layer")

case_tree(allowed_upward)
case_file(platform/Screen.cpp settings/Model.h)
case_file(settings/Model.h)
case_allow("platform/Screen.cpp -> settings/Model.h")
expect(PASS)

case_tree(allowed_circle)
case_file(settings/A.h B.h)
case_file(settings/B.h)
case_file(settings/B.cpp B.h A.h)
case_allow("settings/B.cpp -> settings/A.h")
expect(PASS)

case_tree(allowed_entry_without_include)
case_file(platform/Screen.cpp)
case_file(settings/Model.h)
case_allow("platform/Screen.cpp -> settings/Model.h")
expect(FAIL "'platform/Screen.cpp -> settings/Model.h' is no include any more")

case_tree(allowed_entry_that_breaks_nothing)
case_file(settings/Model.cpp platform/Screen.h)
case_file(platform/Screen.h)
case_allow("settings/Model.cpp -> platform/Screen.h")
expect(FAIL "'settings/Model.cpp -> platform/Screen.h' breaks no rule any more")

# An allowed include that once closed a circle whose other half has gone.
case_tree(allowed_circle_that_is_gone)
case_file(settings/A.h)
case_file(settings/B.h)
case_file(settings/B.cpp B.h A.h)
case_allow("settings/B.cpp -> settings/A.h")
expect(FAIL "'settings/B.cpp -> settings/A.h' breaks no rule any more")

# Headers and inline parts of other kinds are read like .h and .cpp files:
# an upward include from each is found, and each is part of its class's unit.
foreach(extension hpp inl)
  case_tree(upward_from_${extension})
  case_file(log/Log.h)
  case_file(platform/Screen.${extension} log/Log.h settings/Model.h)
  case_file(settings/Model.h)
  expect(FAIL "platform/Screen.${extension} -> settings/Model.h: points up")
endforeach()

case_tree(circle_through_an_inline_part)
case_file(settings/A.hpp A.inl)
case_file(settings/A.inl B.hpp)
case_file(settings/B.hpp)
case_file(settings/B.cpp B.hpp A.hpp)
case_file(settings/AMore.cpp A.hpp)
expect(FAIL "a circle of units: settings/(A -> settings/B|B -> settings/A)")

# A source of a kind the check does not read fails the check, whatever its
# content; the program's data files do not.
foreach(name Thing.cc Thing.cxx Thing.c Thing.hh Thing.hxx Thing.ipp Thing.tpp Thing.mm notes)
  case_tree(unread_${name})
  case_file(log/Log.h)
  case_file(platform/${name} log/Log.h)
  expect(FAIL "platform/${name}: a kind of file the check does not read")
endforeach()
case_tree(data_files)
case_file(log/Log.h)
foreach(name strings.csv defaults.plist icon.png)
  file(WRITE "${case_root}/src/log/${name}" "data\n")
endforeach()
expect(PASS)

case_tree(empty_tree)
expect(FAIL "no source below")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "the layer check passes and fails as it should")
