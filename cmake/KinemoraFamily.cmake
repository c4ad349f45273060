# Build conventions shared by every library of the engine.
#
# Each module family lives in <lib>/src/<family>/ and is compiled once as an
# object library. The objects feed both the shared library (libKinemora-<lib>)
# and a static library kin_<lib>_<family> that the unit tests link, so a test
# program needs only the families it exercises.

include(${CMAKE_CURRENT_LIST_DIR}/KinemoraUnity.cmake)

# Flags every engine source is built with. Several results depend on exact
# single-precision rounding, so no contraction into FMA and no fast-math. No
# client replaces a function of the libraries, so calls inside a library go
# straight to it and small functions inline (no semantic interposition).
add_library(kinemora_build_flags INTERFACE)
target_compile_options(kinemora_build_flags INTERFACE
  -Wall -Wextra -ffp-contract=off -fno-fast-math -fno-semantic-interposition)
if(KINEMORA_TSAN)
  target_compile_options(kinemora_build_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kinemora_build_flags INTERFACE -fsanitize=thread)
endif()
if(KINEMORA_SANITIZE OR KINEMORA_FUZZ)
  target_compile_options(kinemora_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(kinemora_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# The engine's own sources, which the fuzz targets reach, tell the fuzzer
# which branches an input took (cmake/KinemoraFuzz.cmake); the tests and the
# program of the same build run them alike.
add_library(kinemora_fuzz_coverage INTERFACE)
if(KINEMORA_FUZZ)
  target_compile_options(kinemora_fuzz_coverage INTERFACE -fsanitize=fuzzer-no-link)
endif()

# What ships (the engine libraries and the program) is built as Debian builds
# its packages (what dpkg-buildflags gives on Debian 12 for hardening=+all):
# fortified C library calls (they need optimisation), the stack protector,
# format-string checks, relocations resolved and made read-only at start; the
# program is a position-independent executable. Linked privately by
# what ships, so the test programs' own code (at -O0) is left as it is; the
# tests still run the same hardened library objects. The sanitizer and fuzzing
# builds, which ship nothing, check with their own instruments instead.
option(KINEMORA_HARDENING "Build the libraries and the program with Debian's hardening flags" ON)
add_library(kinemora_hardening INTERFACE)
if(KINEMORA_HARDENING AND NOT (KINEMORA_SANITIZE OR KINEMORA_TSAN OR KINEMORA_FUZZ))
  target_compile_definitions(kinemora_hardening INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  target_compile_options(kinemora_hardening INTERFACE
    -fstack-protector-strong -Wformat -Werror=format-security)
  target_link_options(kinemora_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()

# An engine source spends most of its compile time on the headers it
# includes (the standard library's above all), so a family's sources are
# compiled KINEMORA_ENGINE_UNITY_BATCH at a time as one unit
# (kinemora_unity_build of KinemoraUnity.cmake): names at file scope must
# differ between the files of one family folder.
set(KINEMORA_ENGINE_UNITY_BATCH 8 CACHE STRING
  "Sources of one engine family compiled as one unit (0: all of them, OFF: one unit per source)")

# kinemora_add_family(<lib> <family> [DEPENDS <family>...])
# Call from <lib>/src/<family>/CMakeLists.txt. Sources are every *.cpp of the
# directory; headers are included as "<family>/<file>.h".
function(kinemora_add_family lib family)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    if(NOT headers)
      # A family whose first file is still being written: skip it rather than
      # fail the whole configuration.
      message(STATUS "Family ${lib}/${family} has no sources yet; skipped")
      return()
    endif()
    # Headers only (templates): users link what the headers need.
    add_library(kin_${lib}_${family} INTERFACE)
    target_link_libraries(kin_${lib}_${family} INTERFACE kinemora_build_flags kinemora_${lib}_includes)
    foreach(dep IN LISTS ARG_DEPENDS)
      kinemora_family_target(dep_target ${lib} ${dep})
      target_link_libraries(kin_${lib}_${family} INTERFACE ${dep_target})
    endforeach()
    return()
  endif()
  set(obj kin_${lib}_${family}_obj)
  add_library(${obj} OBJECT ${sources})
  set_target_properties(${obj} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  kinemora_unity_build(${obj} ${KINEMORA_ENGINE_UNITY_BATCH})
  target_link_libraries(${obj} PUBLIC kinemora_build_flags kinemora_${lib}_includes
    PRIVATE kinemora_hardening kinemora_fuzz_coverage)

  set(static kin_${lib}_${family})
  add_library(${static} STATIC $<TARGET_OBJECTS:${obj}>)
  target_link_libraries(${static} PUBLIC kinemora_build_flags kinemora_${lib}_includes)
  foreach(dep IN LISTS ARG_DEPENDS)
    kinemora_family_target(dep_target ${lib} ${dep})
    target_link_libraries(${static} PUBLIC ${dep_target})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KINEMORA_${lib}_OBJECT_LIBS ${obj})
endfunction()

# The static library of family <dep> as seen from a family of <lib>: a sibling
# directory of the same library, or a family of a library added before it.
# Family names are unique across the libraries (their headers share one
# include directory), so the name alone says which library holds it.
function(kinemora_family_target out lib dep)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/../${dep}/CMakeLists.txt")
    set(${out} kin_${lib}_${dep} PARENT_SCOPE)
    return()
  endif()
  foreach(other IN LISTS KINEMORA_LIBRARIES)
    if(TARGET kin_${other}_${dep})
      set(${out} kin_${other}_${dep} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: unknown family ${dep}")
endfunction()

# kinemora_begin_library(<lib> [REQUIRES <lib>...])
# Call from <lib>/CMakeLists.txt before its families. REQUIRES names the
# libraries this one links and whose headers it includes (core before bundle
# before ext); one that is not part of the tree is left out.
function(kinemora_begin_library lib)
  cmake_parse_arguments(ARG "" "" "REQUIRES" ${ARGN})
  add_library(kinemora_${lib}_includes INTERFACE)
  target_include_directories(kinemora_${lib}_includes INTERFACE
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/src>)
  set(required)
  foreach(req IN LISTS ARG_REQUIRES)
    if(TARGET Kinemora-${req})
      list(APPEND required ${req})
      target_link_libraries(kinemora_${lib}_includes INTERFACE kinemora_${req}_includes)
    else()
      message(STATUS "Library ${lib}: required library ${req} is not built; left out")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY KINEMORA_${lib}_REQUIRES "${required}")
endfunction()

# kinemora_end_library(<lib>)
# Call after the families: the shared library libKinemora-<lib>.so.3 (alias
# Kinemora::<lib>) made of every family's objects, linking the required
# libraries rather than embedding their objects.
function(kinemora_end_library lib)
  get_property(object_libs GLOBAL PROPERTY KINEMORA_${lib}_OBJECT_LIBS)
  get_property(required GLOBAL PROPERTY KINEMORA_${lib}_REQUIRES)
  set(objects)
  foreach(obj IN LISTS object_libs)
    list(APPEND objects $<TARGET_OBJECTS:${obj}>)
  endforeach()

  add_library(Kinemora-${lib} SHARED ${objects})
  add_library(Kinemora::${lib} ALIAS Kinemora-${lib})
  set_target_properties(Kinemora-${lib} PROPERTIES
    OUTPUT_NAME Kinemora-${lib}
    VERSION ${PROJECT_VERSION}
    SOVERSION 3
    EXPORT_NAME ${lib})
  target_link_libraries(Kinemora-${lib} PRIVATE kinemora_build_flags kinemora_hardening)
  foreach(req IN LISTS required)
    target_link_libraries(Kinemora-${lib} PUBLIC Kinemora-${req})
  endforeach()
  target_include_directories(Kinemora-${lib} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/src>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kinemora>)
  target_compile_features(Kinemora-${lib} PUBLIC cxx_std_20)
  set_property(GLOBAL APPEND PROPERTY KINEMORA_BUILT_LIBS ${lib})
endfunction()

# Adds every family directory of <src_dir> that has a CMakeLists.txt.
function(kinemora_add_families src_dir)
  file(GLOB children LIST_DIRECTORIES true "${src_dir}/*")
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# kinemora_add_test_dirs(<lib> <tests_dir>)
# Every subdirectory <name> of <tests_dir> with *.cpp files becomes the test
# program <lib>_<name>_tests linked against kin_<lib>_<name> (or whatever the
# directory's own CMakeLists.txt says, when it has one).
function(kinemora_add_test_dirs lib tests_dir)
  file(GLOB children LIST_DIRECTORIES true "${tests_dir}/*")
  foreach(child IN LISTS children)
    if(NOT IS_DIRECTORY "${child}")
      continue()
    endif()
    get_filename_component(name "${child}" NAME)
    if(EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    else()
      file(GLOB sources CONFIGURE_DEPENDS "${child}/*.cpp")
      if(sources AND TARGET kin_${lib}_${name})
        kinemora_add_test(${lib}_${name}_tests SOURCES ${sources} LIBS kin_${lib}_${name})
      endif()
    endif()
  endforeach()
endfunction()

# kinemora_precompiled_headers(<pch-target> HEADERS ... LIBS ...)
# A library made only to hold one precompiled header of HEADERS, built with
# the flags LIBS give; test programs that link the same take it with
# target_precompile_headers(<test> REUSE_FROM <pch-target>) instead of
# parsing those headers again in every source. The compiler refuses a header
# made under other macro values (and says so under -Winvalid-pch), so HEADERS
# must not read a macro that differs between the programs.
function(kinemora_precompiled_headers target)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// Holds the precompiled header of ${target}.\n")
  add_library(${target} STATIC ${anchor})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
endfunction()

# How the test programs' own sources are compiled (the libraries under test
# keep the flags of the build type). Most of a test source's compile time is
# the compiler's fixed cost (GoogleTest's and the standard library's headers)
# and optimising the test bodies, so:
# - the sources of one program are compiled together, KINEMORA_TEST_UNITY_BATCH
#   at a time (kinemora_unity_build of KinemoraUnity.cmake); names at file
#   scope must then differ between the files of one program folder (give each
#   file's helpers names of their own);
# - without optimisation (KINEMORA_TEST_OPTIMIZATION): optimising the test
#   bodies took half of their compile time; the code under test is the
#   libraries', which keep the build type's optimisation.
set(KINEMORA_TEST_OPTIMIZATION -O0 CACHE STRING
  "Optimisation flag of the test programs' own sources (empty: the build type's)")
set(KINEMORA_TEST_UNITY_BATCH 8 CACHE STRING
  "Sources of one test program folder compiled as one unit (0: all of them, OFF: one unit per source)")
add_library(kinemora_test_flags INTERFACE)
target_compile_options(kinemora_test_flags INTERFACE ${KINEMORA_TEST_OPTIMIZATION})

# kinemora_test_code(<target>): <target> is test code (a test program or a
# library only tests use): compiled with the test flags, in unity batches.
function(kinemora_test_code target)
  target_link_libraries(${target} PRIVATE kinemora_test_flags)
  kinemora_unity_build(${target} ${KINEMORA_TEST_UNITY_BATCH})
endfunction()

# Which test programs a build makes. Every test runs in the sanitizer build
# of scripts/test.sh; the Release build, which is what ships, makes and runs
# only the programs marked RELEASE: those whose verdict can depend on how the
# shipped code is compiled (every output bit of the engine's roads, the
# program run whole as it is installed, the screenshots CI looks at). Their
# tests run in both builds.
option(KINEMORA_ALL_TESTS
  "Make every test program (OFF: only those marked RELEASE, for the Release stage of scripts/test.sh)" ON)

# kinemora_discover_tests(<program> <release> <gtest_discover_tests options>...)
# Registers the tests of <program> with ctest, or, where this build makes
# only the RELEASE programs and <release> is false, leaves the program out of
# the build (it stays defined, so settings made on it elsewhere still apply).
function(kinemora_discover_tests program release)
  if(NOT KINEMORA_ALL_TESTS AND NOT release)
    set_target_properties(${program} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  gtest_discover_tests(${program} ${ARGN})
endfunction()

# kinemora_build_paths(<target> <name> <path> [<name> <path>]...)
# Gives <target> `extern const char <name>[]` holding <path> (generator
# expressions allowed), defined in a generated source of its own: the
# target's other sources then name no path of this clone, so a clone in
# another folder takes them from the compiler cache.
function(kinemora_build_paths target)
  set(text "// Generated by CMake: the paths of this build that ${target} reads.\n")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name path)
    string(APPEND text "extern const char ${name}[] = \"${path}\";\n")
  endwhile()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp)
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
  target_sources(${target} PRIVATE ${file})
endfunction()

# kinemora_add_test(<name> SOURCES ... LIBS ... [RELEASE])
function(kinemora_add_test name)
  cmake_parse_arguments(ARG "RELEASE" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET kinemora_test_pch)
    kinemora_precompiled_headers(kinemora_test_pch
      HEADERS <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstring> <functional> <limits>
              <memory> <string> <vector>
      LIBS kinemora_build_flags kinemora_test_flags GTest::gtest)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  kinemora_test_code(${name})
  target_precompile_headers(${name} REUSE_FROM kinemora_test_pch)
  # The rigs of one family's tests serve the tests of others, included as
  # "<family>/<rig>.h" (e.g. "sensorFusionModule/fusionRig.h").
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/core/tests)
  kinemora_discover_tests(${name} "${ARG_RELEASE}" DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
