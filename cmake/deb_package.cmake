# The CPack .deb, configured only with -DCHESS_PACKAGE=ON. Every tool it
# needs is found here, so a missing one stops the configure step instead of
# giving a package without dependencies or a failed compression step.
#
# The package is byte-for-byte reproducible: its date is debian/changelog's
# newest entry (SOURCE_DATE_EPOCH, unless the caller sets one), which CPack
# gives every file in the archive; gzip -9n stores no name or time. It is
# the same under any umask too: deb_modes.cmake makes it again with every
# mode normalised.

foreach(tool dpkg-shlibdeps dpkg-parsechangelog dpkg-deb file gzip chmod)
  string(MAKE_C_IDENTIFIER "CHESS_${tool}" variable)
  string(TOUPPER "${variable}" variable)
  find_program(${variable} ${tool})
  if(NOT ${variable})
    message(FATAL_ERROR
      "CHESS_PACKAGE=ON needs '${tool}' to make a correct package, and it was not found.\n"
      "Install it (apt-get install dpkg-dev file gzip), or configure with -DCHESS_PACKAGE=OFF.")
  endif()
endforeach()

execute_process(
  COMMAND ${CHESS_DPKG_PARSECHANGELOG} -l ${CHESS_DEBIAN_SOURCE}/changelog -STimestamp
  OUTPUT_VARIABLE CHESS_CHANGELOG_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT CHESS_CHANGELOG_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "dpkg-parsechangelog could not read the date of debian/changelog's newest entry")
endif()

# The compressed documents, in the build folder. README.md stays as it is,
# as debhelper's dh_compress leaves a document of 4 KiB or less
# (packaging.cmake keeps it that small).
set(compressed_files)
foreach(source doc/chess.6 debian/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${CHESS_DEB_STAGING}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${CHESS_DEB_STAGING}/${name}
    COMMAND ${CHESS_GZIP} -9nf ${CHESS_DEB_STAGING}/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "Compressing ${name} for the Debian package"
    VERBATIM)
  list(APPEND compressed_files ${CHESS_DEB_STAGING}/${name}.gz)
endforeach()
add_custom_target(chess_deb_files ALL DEPENDS ${compressed_files})

set(deb_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/chess)
install(TARGETS chess RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CHESS_DEB_STAGING}/chess.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CHESS_DEBIAN_SOURCE}/copyright ${CHESS_DEB_STAGING}/changelog.gz
        DESTINATION ${deb_docdir} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/data/README.installed.md RENAME README.md
        DESTINATION ${deb_docdir} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CHESS_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CHESS_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CHESS_ICON_FILE} DESTINATION ${CHESS_ICON_DIR} COMPONENT deb EXCLUDE_FROM_ALL)

# Read by cpack when it runs: the changelog's date, unless the caller gave one.
string(APPEND chess_cpack_config
       "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
       "  set(ENV{SOURCE_DATE_EPOCH} ${CHESS_CHANGELOG_EPOCH})\n"
       "endif()\n")

# The package: `cpack -G DEB` in the build folder gives chess_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chess)
set(CPACK_PACKAGE_VENDOR "The console chess developers")
set(CPACK_PACKAGE_CONTACT "${CHESS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CHESS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CHESS_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CHESS_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION "${CHESS_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The modes of the package's files and members, the same under any umask.
set(CPACK_CHESS_DPKG_DEB ${CHESS_DPKG_DEB})
set(CPACK_CHESS_CHMOD ${CHESS_CHMOD})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_modes.cmake)
# One package from the "deb" component alone.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL deb)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
