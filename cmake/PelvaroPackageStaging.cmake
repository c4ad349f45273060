# Run by cpack once the package's files are staged: the program in the
# package finds the engine libraries in the system's library folder, where
# they are installed, so it carries no run-time search path (the one that
# lets ./install/bin/pelvaro find the libraries beside it).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "/usr/bin/pelvaro$")
if(NOT staged)
  message(FATAL_ERROR "no usr/bin/pelvaro under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS staged)
  file(RPATH_REMOVE FILE "${program}")
endforeach()
