# The Debian packages (`cpack -G DEB` in the build folder, one source
# "pelvaro" and one version for all three), one per install component:
# - libkinemora3 ("libraries"): the three engine libraries in the system's
#   multiarch folder, a shlibs file and the linker-cache trigger;
# - libkinemora-dev ("devel"): the public headers under /usr/include/kinemora,
#   the unversioned .so links, the pkg-config files and the CMake package;
#   depends on libkinemora3 of the same version;
# - pelvaro ("program"): the program, its menu entry and icon and the
#   receiver's udev rule; depends on libkinemora3 and on what dpkg-shlibdeps
#   finds for the rest.
# Each carries the copyright and the changelog. The binaries are stripped and
# the program has no run-time search path (PelvaroPackageStaging.cmake).
set(debian_dir ${PROJECT_SOURCE_DIR}/cmake/debian)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelvaro)
set(CPACK_PACKAGE_VERSION ${PELVARO_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 2)
set(CPACK_PACKAGE_VENDOR "Pelvaro")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL libraries devel program)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pelvaro developers <packages@pelvaro.org>")
set(CPACK_DEBIAN_PACKAGE_SOURCE pelvaro)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A component's DEPENDS become "<package> (= <version>)".
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PelvaroPackageStaging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianLibraryScripts.cmake)

# Lines of at most 80 characters, as Debian's control files want them.
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME libkinemora3)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARIES_DESCRIPTION
  "Kinemora motion-processing engine - shared libraries\nThe engine turns the raw samples of motion sensors into orientation, pointer\nmotion, gestures and activities. This package holds its three libraries:\nlibKinemora-core, libKinemora-bundle and libKinemora-ext.")
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${debian_dir}/libkinemora3/triggers)
# Up to 1.0.0-1 the libraries were part of the pelvaro package.
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_BREAKS "pelvaro (<< 1.0.0-2)")
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_REPLACES "pelvaro (<< 1.0.0-2)")

set(CPACK_DEBIAN_DEVEL_PACKAGE_NAME libkinemora-dev)
set(CPACK_DEBIAN_DEVEL_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVEL_DESCRIPTION
  "Kinemora motion-processing engine - development files\nThe public headers of the engine's flat API and of the classes a client\nmay use, the development links, pkg-config files (kinemora-core,\nkinemora-bundle, kinemora-ext) and the CMake package (find_package(Kinemora)).")
set(CPACK_COMPONENT_DEVEL_DEPENDS libraries)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME pelvaro)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
  "Desktop companion of the wireless presenter\nMoves the pointer with the presenter's motion, shows pointer, magnifier\nand black-screen overlays and drives slide shows.")
set(CPACK_COMPONENT_PROGRAM_DEPENDS libraries)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs (the file chooser) in the user's language; without it
# they are English.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS qt6-translations-l10n)
# The engine libraries come from libkinemora3 (the dependency above):
# dpkg-shlibdeps finds them in the build folder instead of asking for an
# installed package that provides them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/core ${CMAKE_BINARY_DIR}/bundle ${CMAKE_BINARY_DIR}/ext)
# postinst applies the udev rule to a receiver already plugged in. No postrm:
# udev reloads its rules by itself when their folder changes, and a package
# without one leaves nothing behind when it is removed (dpkg keeps a postrm
# until the package is purged).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/app/packaging/postinst)

# The copyright and the changelog of every package, the changelog compressed
# as Debian ships it (no name or time in the header: the same text gives the
# same bytes); the libraries' lintian override (see the file).
set(changelog_gz ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/debian)
execute_process(COMMAND gzip -9nc ${debian_dir}/changelog OUTPUT_FILE ${changelog_gz}
  COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_dir}/changelog)
foreach(component_package IN ITEMS libraries:libkinemora3 devel:libkinemora-dev program:pelvaro)
  string(REPLACE ":" ";" component_package ${component_package})
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES ${debian_dir}/copyright ${changelog_gz}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${debian_dir}/libkinemora3/lintian-overrides RENAME libkinemora3
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT libraries EXCLUDE_FROM_ALL)
include(CPack)
