# The engine's public interface: the headers libkinemora-dev and an install
# carry (the README's "The engine's public interface" says the same).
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
