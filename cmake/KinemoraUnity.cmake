# Unity builds: a target's sources compiled a few at a time as one unit, so
# the headers they share (GoogleTest, Qt, the standard library) are parsed
# once per unit instead of once per source.
#
# The units are files of our own, written into the target's build folder,
# that include their sources by paths relative to that folder (CMake's own
# unity files name them by absolute path). A unit's text then does not depend
# on where the clone lies, so the compiler cache serves a clone in another
# folder from the objects of the first. The sources stay in the target,
# marked HEADER_FILE_ONLY, so AUTOMOC still scans them and their headers.
#
# kinemora_unity_build(<target> <batch>)
#   <batch> "OFF": one unit per source (no unity build); 0: a folder's
#   sources in one unit; N: at most N sources to a unit.
#   The units are cut per folder: each folder's sources, sorted by name, go
#   into units of about equal size, so a new file changes the units of its
#   own folder only (the units of the other folders stay as they were, and
#   so do their cached objects).
#   A source is compiled on its own when what it leaves behind would reach
#   the later files of its unit:
#   - it includes, itself or through a header of this tree, a header that
#     matches KINEMORA_UNITY_SOLO_HEADERS: X11's headers define None, Bool,
#     Status, Success, True, False ... as macros, which break the C++ headers
#     (Qt's among them) and the code of every later file of a unit;
#   - it defines a macro that it does not #undef again (a later file would
#     see it, and an #ifdef there would quietly change its meaning).
#   Configuring scans the sources again, and a new file makes the build
#   configure again, so no rule has to be kept by hand. Should X11's macros
#   reach a unit all the same (through a header outside this tree), the unit
#   stops with an #error naming the rule rather than compiling on.
#
# Names at file scope must still differ between the files of one folder of
# one target (see docs/architecture.md): two definitions of one name stop the
# build with a redefinition error.

set(KINEMORA_UNITY_SOLO_HEADERS "^(X11|xcb|GL)/" CACHE STRING
  "Regular expression of included headers whose macros keep a source out of unity units")

# The headers of the tree by file name, to resolve an #include "a/b.h"
# without knowing the include path of every target: every header whose path
# ends in /a/b.h counts (a header of another folder of the same name can
# only keep a source out of a unit that could have joined it).
function(_kinemora_unity_index_headers)
  get_property(done GLOBAL PROPERTY _KINEMORA_UNITY_INDEXED)
  if(done)
    return()
  endif()
  set(globs)
  foreach(dir core bundle ext app tools bench tests examples)
    list(APPEND globs ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.hpp)
  endforeach()
  file(GLOB_RECURSE headers ${globs})
  foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    set_property(GLOBAL APPEND PROPERTY _KINEMORA_UNITY_HEADER_${name} "${header}")
  endforeach()
  set_property(GLOBAL PROPERTY _KINEMORA_UNITY_INDEXED TRUE)
endfunction()

# _kinemora_unity_solo(<out> <file>): TRUE when <file> or a header of the
# tree it includes includes a header matching KINEMORA_UNITY_SOLO_HEADERS.
# Each file's answer is kept for the rest of the configuration.
function(_kinemora_unity_solo out file)
  get_property(known GLOBAL PROPERTY _KINEMORA_UNITY_SOLO_${file} SET)
  if(known)
    get_property(answer GLOBAL PROPERTY _KINEMORA_UNITY_SOLO_${file})
    set(${out} ${answer} PARENT_SCOPE)
    return()
  endif()
  # Marked first, so that headers including each other end the walk.
  set_property(GLOBAL PROPERTY _KINEMORA_UNITY_SOLO_${file} FALSE)
  set(answer FALSE)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    if(included MATCHES "${KINEMORA_UNITY_SOLO_HEADERS}")
      set(answer TRUE)
      break()
    endif()
    get_filename_component(name "${included}" NAME)
    get_property(candidates GLOBAL PROPERTY _KINEMORA_UNITY_HEADER_${name})
    foreach(candidate IN LISTS candidates)
      string(LENGTH "/${included}" tail_length)
      string(LENGTH "${candidate}" length)
      math(EXPR start "${length} - ${tail_length}")
      if(start LESS 0)
        continue()
      endif()
      string(SUBSTRING "${candidate}" ${start} -1 tail)
      if(NOT tail STREQUAL "/${included}")
        continue()
      endif()
      _kinemora_unity_solo(header_solo "${candidate}")
      if(header_solo)
        set(answer TRUE)
        break()
      endif()
    endforeach()
    if(answer)
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY _KINEMORA_UNITY_SOLO_${file} ${answer})
  set(${out} ${answer} PARENT_SCOPE)
endfunction()

# _kinemora_unity_leaves_macros(<out> <source>): TRUE when <source> defines a
# macro that it does not #undef (headers are left out: their macros are meant
# for every file that includes them).
function(_kinemora_unity_leaves_macros out source)
  set(defined)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*(define|undef)[ \t]+[A-Za-z_]")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*(define|undef)[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      if(CMAKE_MATCH_1 STREQUAL "define")
        list(APPEND defined ${CMAKE_MATCH_2})
      else()
        list(REMOVE_ITEM defined ${CMAKE_MATCH_2})
      endif()
    endif()
  endforeach()
  if(defined)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# g++ warns (-Wsubobject-linkage) of a class that derives from, or holds, a
# type of an anonymous namespace when the class is defined in an included
# file rather than the main one: in a unit every source is an included file,
# so the warning would fire for what is fine in the source compiled alone.
set(_KINEMORA_UNITY_PROLOGUE [=[
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
]=])

# Written after each source of a unit: X11's word-like macros, should they
# get there past the scan, stop the build at the file that brought them.
set(_KINEMORA_UNITY_AFTER_INCLUDE [=[
#if defined(None) || defined(Bool) || defined(Status) || defined(Success) || defined(True) || defined(False)
#error "the source above leaves X11's macros defined, which break the later sources of this unity unit: give its X11 header to KINEMORA_UNITY_SOLO_HEADERS (KinemoraUnity.cmake)"
#endif]=])

function(kinemora_unity_build target batch)
  if(batch STREQUAL "OFF")
    return()
  endif()
  _kinemora_unity_index_headers()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  # Sources by folder; the ones that must stay alone are marked so.
  set(folders)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    _kinemora_unity_solo(solo "${path}")
    if(NOT solo)
      _kinemora_unity_leaves_macros(solo "${path}")
    endif()
    if(solo)
      # Compiled on its own, as an ordinary source of the target.
      continue()
    endif()
    get_filename_component(folder "${path}" DIRECTORY)
    file(RELATIVE_PATH key "${PROJECT_SOURCE_DIR}" "${folder}")
    string(MAKE_C_IDENTIFIER "${key}" key)
    if(NOT key IN_LIST folders)
      list(APPEND folders ${key})
      set(folder_${key})
    endif()
    list(APPEND folder_${key} "${path}")
  endforeach()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(unit_dir "${binary_dir}/${target}_unity")
  set(unit_files)
  foreach(key IN LISTS folders)
    set(members ${folder_${key}})
    list(SORT members)
    list(LENGTH members count)
    set(units 1)
    if(batch GREATER 0)
      math(EXPR units "(${count} + ${batch} - 1) / ${batch}")
    endif()
    # Unit u takes members [u * count / units, (u + 1) * count / units).
    set(index 0)
    foreach(source IN LISTS members)
      math(EXPR unit "(${index} * ${units}) / ${count}")
      if(NOT DEFINED unit_text_${unit})
        set(unit_text_${unit} "${_KINEMORA_UNITY_PROLOGUE}")
      endif()
      file(RELATIVE_PATH included "${unit_dir}" "${source}")
      string(APPEND unit_text_${unit} "#include \"${included}\"\n${_KINEMORA_UNITY_AFTER_INCLUDE}\n")
      math(EXPR index "${index} + 1")
    endforeach()
    math(EXPR last "${units} - 1")
    foreach(unit RANGE ${last})
      set(unit_file "${unit_dir}/unity_${key}_${unit}.cxx")
      _kinemora_unity_write("${unit_file}" "${unit_text_${unit}}")
      list(APPEND unit_files "${unit_file}")
      unset(unit_text_${unit})
    endforeach()
    set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  target_sources(${target} PRIVATE ${unit_files})
endfunction()

# _kinemora_unity_write(<file> <text>): writes only a changed text, so an
# unchanged unit keeps its time stamp and is not compiled again.
function(_kinemora_unity_write file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()
