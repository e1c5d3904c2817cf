# Installing the game and packaging it as a Debian game.
#
# Two layouts of the same files:
# - a plain `cmake --install build --prefix DIR` (component "game"): the
#   program in DIR/bin, the man page DIR/share/man/man6/chess.6, README.md
#   and LICENSE in DIR/share/doc/chess;
# - the .deb that `cpack -G DEB` builds in the build folder (component
#   "deb", which a plain install leaves out): the program in /usr/games, as
#   Debian keeps its games, the man page and the changelog compressed with
#   `gzip -9n`, and the copyright file Debian asks for beside README.md and
#   LICENSE.
# Tests, benchmarks and the fuzz target have no install rules.

include(GNUInstallDirs)

set(CHESS_DOC_SOURCE ${PROJECT_SOURCE_DIR}/doc)
set(CHESS_DEB_STAGING ${PROJECT_BINARY_DIR}/deb)

# The changelog's newest entry and the man page's title line must name the
# project's version: a release that forgot either fails here, not in the
# package.
file(STRINGS ${CHESS_DOC_SOURCE}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^chess \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "doc/changelog begins with '${changelog_head}', "
                      "but the project's version is ${PROJECT_VERSION}: add an entry for it")
endif()
file(STRINGS ${CHESS_DOC_SOURCE}/chess.6 man_title REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT man_title MATCHES " \"chess ${PROJECT_VERSION}\" ")
  message(FATAL_ERROR "doc/chess.6's title line '${man_title}' does not name "
                      "chess ${PROJECT_VERSION}, the project's version")
endif()

# The Debian copyright file carries the copyright line and the licence text
# of LICENSE, so the two cannot drift apart. The licence's lines become the
# indented licence paragraph (an empty line is written as " .").
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright_line REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" CHESS_COPYRIGHT "${copyright_line}")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
list(FILTER license_lines EXCLUDE REGEX "^(MIT License|Copyright .*)$")
set(CHESS_LICENSE_TEXT "")
set(leading TRUE)
foreach(line IN LISTS license_lines)
  if(line STREQUAL "")
    if(NOT leading)
      string(APPEND CHESS_LICENSE_TEXT "\n .")
    endif()
  else()
    string(APPEND CHESS_LICENSE_TEXT "\n ${line}")
    set(leading FALSE)
  endif()
endforeach()
configure_file(${CHESS_DOC_SOURCE}/copyright.in ${CHESS_DEB_STAGING}/copyright @ONLY)

# gzip -9n: best compression, no file name or time stamp, so the package's
# bytes depend only on the sources.
find_program(CHESS_GZIP gzip REQUIRED)
set(compressed_files)
foreach(name chess.6 changelog)
  add_custom_command(
    OUTPUT ${CHESS_DEB_STAGING}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CHESS_DOC_SOURCE}/${name} ${CHESS_DEB_STAGING}/${name}
    COMMAND ${CHESS_GZIP} -9nf ${CHESS_DEB_STAGING}/${name}
    DEPENDS ${CHESS_DOC_SOURCE}/${name}
    COMMENT "Compressing ${name} for the Debian package"
    VERBATIM)
  list(APPEND compressed_files ${CHESS_DEB_STAGING}/${name}.gz)
endforeach()
add_custom_target(chess_deb_files ALL DEPENDS ${compressed_files})

set(doc_files ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE)

install(TARGETS chess RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(FILES ${CHESS_DOC_SOURCE}/chess.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${doc_files} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)

install(TARGETS chess RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CHESS_DEB_STAGING}/chess.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${doc_files} ${CHESS_DEB_STAGING}/copyright ${CHESS_DEB_STAGING}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)

# The package: `cpack -G DEB` in the build folder gives chess_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chess)
set(CPACK_PACKAGE_VENDOR "The console chess developers")
set(CPACK_PACKAGE_CONTACT "The console chess developers <chess@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal game of chess against a two-ply search")
set(CPACK_PACKAGE_DESCRIPTION
    "A chess game for one player in an 80x25 colour terminal. You play Black and
type each move in coordinate notation, such as e7e5; the program plays White
by a fixed two-ply search over material and position, and shows the search's
figures beside the board while it thinks.

The game ends on checkmate, stalemate, insufficient material, fifty moves
without progress or a repeated sequence of moves. It keeps no files and needs
no configuration.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# One package from the "deb" component alone.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL deb)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
