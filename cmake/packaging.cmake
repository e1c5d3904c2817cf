# Installing the game and packaging it as a Debian game.
#
# Two layouts of the same files:
# - a plain `cmake --install build --prefix DIR` (component "game"): the
#   program in DIR/bin (DIR/games with -DCMAKE_INSTALL_BINDIR=games, as the
#   source package in debian/ builds it), the man page
#   DIR/share/man/man6/chess.6, README.md (data/README.installed.md, the
#   installed game's) and LICENSE in DIR/share/doc/chess,
#   the desktop entry in DIR/share/applications, its icon in
#   DIR/share/icons/hicolor/scalable/apps and the AppStream metadata in
#   DIR/share/metainfo (software_centre.cmake);
# - the .deb that `cpack -G DEB` builds in a folder configured with
#   -DCHESS_PACKAGE=ON (component "deb", which a plain install leaves out):
#   the program in /usr/games, the man page and the changelog compressed
#   with `gzip -9n`, README.md as it is, debian/copyright, which holds the
#   licence, and the same desktop entry, icon and AppStream metadata.
# debian/ is the one home of the package's facts: the version and the date
# (debian/changelog), the maintainer, the home page and the description
# (debian/control), the copyright (debian/copyright).
# Tests, benchmarks and the fuzz target have no install rules.

include(GNUInstallDirs)

set(CHESS_DEBIAN_SOURCE ${PROJECT_SOURCE_DIR}/debian)
set(CHESS_DEB_STAGING ${PROJECT_BINARY_DIR}/deb)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CHESS_DEBIAN_SOURCE}/changelog ${CHESS_DEBIAN_SOURCE}/control
             ${CHESS_DEBIAN_SOURCE}/copyright ${PROJECT_SOURCE_DIR}/LICENSE)

include(${CMAKE_CURRENT_LIST_DIR}/debian_facts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/software_centre.cmake)

install(TARGETS chess RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/doc/chess.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
# The installed README is the installed game's (how to play and quit, man
# chess), not the source tree's, which opens with build commands.
install(FILES ${PROJECT_SOURCE_DIR}/data/README.installed.md RENAME README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)
# Both Debian packages and the manual name it /usr/share/doc/chess/README.md,
# uncompressed: debhelper's dh_compress leaves a document of 4 KiB or less as
# it is, and compresses a longer one, which would then be README.md.gz in the
# source package alone.
file(SIZE ${PROJECT_SOURCE_DIR}/data/README.installed.md chess_readme_size)
if(chess_readme_size GREATER 4096)
  message(FATAL_ERROR
    "data/README.installed.md is ${chess_readme_size} bytes, over the 4096 that dh_compress leaves "
    "uncompressed: shorten it, or ship it compressed in both packages and name README.md.gz in doc/chess.6")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)
install(FILES ${CHESS_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT game)
install(FILES ${CHESS_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT game)
install(FILES ${CHESS_ICON_FILE} DESTINATION ${CHESS_ICON_DIR} COMPONENT game)

# The release tarball: `cmake --build FOLDER --target dist` writes
# FOLDER/chess-VERSION.tar.gz, the files git tracks at HEAD under the one
# folder chess-VERSION/.
find_package(Git QUIET)
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DGIT=${GIT_EXECUTABLE} -DSOURCE=${PROJECT_SOURCE_DIR}
          -DPREFIX=chess-${PROJECT_VERSION} -DOUTPUT=${PROJECT_BINARY_DIR}/chess-${PROJECT_VERSION}.tar.gz
          -P ${CMAKE_CURRENT_LIST_DIR}/dist.cmake
  COMMENT "Making the release tarball from git's HEAD"
  VERBATIM)

# Read by cpack when it runs. CPack's own source package (package_source)
# takes whatever lies in the source folder, build folders included, so it
# stops and names the dist target instead.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackChess.cmake)
set(chess_cpack_config
    "if(CPACK_SOURCE_INSTALLED_DIRECTORIES)\n"
    "  message(FATAL_ERROR \"The release tarball is made by the dist target: "
    "cmake --build ${PROJECT_BINARY_DIR} --target dist\")\n"
    "endif()\n")
if(CHESS_PACKAGE)
  include(${CMAKE_CURRENT_LIST_DIR}/deb_package.cmake)
else()
  # cpack in a folder configured without the package stops with a reason
  # instead of making a package that nobody checked could be made right.
  string(APPEND chess_cpack_config
         "message(FATAL_ERROR \"This build folder was configured without -DCHESS_PACKAGE=ON: "
         "configure it with that option to build the Debian package.\")\n")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME chess)
endif()
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} ${chess_cpack_config})
include(CPack)
