# The engine's public interface: the headers libkinemora-dev and an install
# carry (docs/engine-interface.md says the same).
# - The flat API of every family: each header that declares functions or
#   records with C linkage (a line starting with extern "C"), but for those
#   of KINEMORA_PRIVATE_C_HEADERS, which only the library itself calls.
# - The C++ classes an embedder may use: KINEMORA_PUBLIC_CLASS_HEADERS.
# - Every header these include ("<family>/<file>.h"), so that each compiles.

set(KINEMORA_PRIVATE_C_HEADERS
  cursorFilters/TremorCancel.h     # one filter step with C linkage for the filter's own tables
  pointerBallistics/fopenLocal.h)  # the curve files' opening, shared by the library's readers
set(KINEMORA_PUBLIC_CLASS_HEADERS
  cursorMover/CursorMover.h)       # CursorMover::setPlatformMaker: the client's pointer platform

# kinemora_public_headers(<out> <lib>...): full paths of the public headers
# of the libraries <lib>..., sorted.
function(kinemora_public_headers out)
  set(libs ${ARGN})
  set(pending)
  foreach(lib IN LISTS libs)
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${lib}/src/*/*.h)
    foreach(header IN LISTS headers)
      file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/${lib}/src ${header})
      if(name IN_LIST KINEMORA_PRIVATE_C_HEADERS)
        continue()
      endif()
      file(STRINGS ${header} c_linkage REGEX "^[ \t]*extern \"C\"")
      if(c_linkage OR name IN_LIST KINEMORA_PUBLIC_CLASS_HEADERS)
        list(APPEND pending ${header})
      endif()
    endforeach()
  endforeach()

  # The headers they include, and what those include.
  set(public)
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST public)
      continue()
    endif()
    list(APPEND public ${header})
    file(STRINGS ${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
      set(found FALSE)
      foreach(lib IN LISTS libs)
        if(EXISTS ${PROJECT_SOURCE_DIR}/${lib}/src/${CMAKE_MATCH_1})
          list(APPEND pending ${PROJECT_SOURCE_DIR}/${lib}/src/${CMAKE_MATCH_1})
          set(found TRUE)
          break()
        endif()
      endforeach()
      if(NOT found)
        message(FATAL_ERROR "${header} includes \"${CMAKE_MATCH_1}\", which no installed library holds")
      endif()
    endforeach()
  endwhile()
  list(SORT public)
  set(${out} ${public} PARENT_SCOPE)
endfunction()

# kinemora_public_interface(<target> <lib>...): an interface target that gives
# what an embedder of the installed libraries <lib>... has, and nothing more:
# their public headers laid out as under include/kinemora/<family>/ and the
# libraries to link, without the libraries' own source folders on the include
# path. The layout in the build folder is made of links to the sources, so an
# edited header is seen at once; configuring makes it anew. The global
# property KINEMORA_PUBLIC_HEADERS keeps the headers for the install rules.
function(kinemora_public_interface target)
  kinemora_public_headers(headers ${ARGN})
  set_property(GLOBAL PROPERTY KINEMORA_PUBLIC_HEADERS "${headers}")
  set(root ${PROJECT_BINARY_DIR}/public-headers)
  # Made anew: a header that left the public set must not stay reachable.
  file(REMOVE_RECURSE ${root})
  foreach(header IN LISTS headers)
    # <lib>/src/<family>/<file>.h -> <root>/kinemora/<family>/<file>.h
    get_filename_component(family_dir "${header}" DIRECTORY)
    get_filename_component(family "${family_dir}" NAME)
    get_filename_component(name "${header}" NAME)
    file(MAKE_DIRECTORY ${root}/kinemora/${family})
    file(CREATE_LINK ${header} ${root}/kinemora/${family}/${name} SYMBOLIC)
  endforeach()
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${root}/kinemora)
  # Linked only: the libraries' usage requirements would put every source
  # folder of the engine on the include path.
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} INTERFACE $<LINK_ONLY:Kinemora-${lib}>)
  endforeach()
endfunction()
