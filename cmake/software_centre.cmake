# The game's entry in software centres: a desktop entry (a program for a
# terminal, in Game;BoardGame;ConsoleOnly;), its icon (data/, as it is) and
# its AppStream metadata, the entry and the metadata made from what debian/
# says: debian/control's summary, description,
# maintainer and home page, and one release per debian/changelog entry.
# packaging.cmake installs them, in the plain install and in the CPack
# package alike. The AppStream id follows the home page's domain.

set(CHESS_APPSTREAM_ID org.example.chess)

# The text with &, < and > written as XML entities.
function(chess_xml_escape text result)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# One <release/> line per debian/changelog entry, newest first: the entry's
# version and the date of its trailer line, such as "Fri, 25 Dec 2026 ...",
# written as 2026-12-25.
function(chess_changelog_releases result)
  file(STRINGS ${CHESS_DEBIAN_SOURCE}/changelog lines REGEX "^(chess \\(| -- )")
  set(version "")
  set(releases "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^chess \\(([^)]+)\\)")
      set(version "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- ")
      chess_changelog_trailer_date("${line}" date)
      if(date STREQUAL "" OR version STREQUAL "")
        message(FATAL_ERROR "debian/changelog: cannot read the entry's date: ${line}")
      endif()
      string(APPEND releases "    <release version=\"${version}\" date=\"${date}\"/>\n")
      set(version "")
    endif()
  endforeach()
  string(STRIP "${releases}" releases)
  set(${result} "    ${releases}" PARENT_SCOPE)
endfunction()

# The summary with a capital first letter, the description as paragraphs,
# the maintainer's name without the address; XML-escaped for AppStream.
string(SUBSTRING "${CHESS_SUMMARY}" 0 1 first)
string(SUBSTRING "${CHESS_SUMMARY}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(CHESS_SUMMARY_SENTENCE "${first}${rest}")
chess_xml_escape("${CHESS_SUMMARY_SENTENCE}" CHESS_APPSTREAM_SUMMARY)
chess_xml_escape("${CHESS_HOMEPAGE}" CHESS_APPSTREAM_HOMEPAGE)
chess_xml_escape("${CHESS_DESCRIPTION}" text)
string(REPLACE "\n\n" "\r" text "${text}")
string(REPLACE "\n" " " text "${text}")
string(REPLACE "\r" "</p>\n    <p>" text "${text}")
set(CHESS_APPSTREAM_DESCRIPTION "    <p>${text}</p>")
string(REGEX REPLACE " *<[^>]*>$" "" developer "${CHESS_MAINTAINER}")
chess_xml_escape("${developer}" CHESS_DEVELOPER)
chess_changelog_releases(CHESS_APPSTREAM_RELEASES)

set(CHESS_DESKTOP_FILE ${PROJECT_BINARY_DIR}/data/${CHESS_APPSTREAM_ID}.desktop)
set(CHESS_METAINFO_FILE ${PROJECT_BINARY_DIR}/data/${CHESS_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/data/${CHESS_APPSTREAM_ID}.desktop.in ${CHESS_DESKTOP_FILE} @ONLY)
# The menu entry's test runs this entry's own Exec line.
if(TARGET menu_entry_test)
  target_compile_definitions(menu_entry_test PRIVATE CHESS_DESKTOP_ENTRY="${CHESS_DESKTOP_FILE}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/data/${CHESS_APPSTREAM_ID}.metainfo.xml.in ${CHESS_METAINFO_FILE} @ONLY)
set(CHESS_ICON_FILE ${PROJECT_SOURCE_DIR}/data/${CHESS_APPSTREAM_ID}.svg)
set(CHESS_ICON_DIR ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
