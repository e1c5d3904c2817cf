# The package's facts, read from debian/ and checked against the sources, so
# the source package and the CPack package cannot drift apart:
# - debian/changelog's newest entry and the man page's title line name the
#   project's version, and the title line's date is that entry's (the
#   AppStream metadata's newest release is made from the same entry);
# - debian/copyright's licence paragraph is LICENSE's text, and its Source:
#   is debian/control's Homepage;
# - CHESS_MAINTAINER and CHESS_HOMEPAGE default to debian/control's fields,
#   and CHESS_DESCRIPTION is its Description.

file(STRINGS ${CHESS_DEBIAN_SOURCE}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^chess \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog begins with '${changelog_head}', "
                      "but the project's version is ${PROJECT_VERSION}: add an entry for it")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/chess.6 man_title REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT man_title MATCHES " \"chess ${PROJECT_VERSION}\" ")
  message(FATAL_ERROR "doc/chess.6's title line '${man_title}' does not name "
                      "chess ${PROJECT_VERSION}, the project's version")
endif()

# The date of a changelog entry's trailer line, such as
# " -- Name <address>  Fri, 25 Dec 2026 04:00:00 +0000", as 2026-12-25: the
# day as the line writes it, in its own time zone. Empty when the line is
# not a trailer with a date it can read.
function(chess_changelog_trailer_date line result)
  set(date "")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day "${CMAKE_MATCH_1}")
    set(year "${CMAKE_MATCH_3}")
    list(FIND months "${CMAKE_MATCH_2}" month)
    if(NOT month EQUAL -1)
      if(day MATCHES "^[0-9]$")
        set(day "0${day}")
      endif()
      math(EXPR month "${month} + 101")
      string(SUBSTRING "${month}" 1 2 month)
      set(date "${year}-${month}-${day}")
    endif()
  endif()
  set(${result} "${date}" PARENT_SCOPE)
endfunction()

# The manual's date is the newest entry's, so the page, the package and the
# AppStream release agree on when this version came out.
file(STRINGS ${CHESS_DEBIAN_SOURCE}/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
chess_changelog_trailer_date("${changelog_trailer}" changelog_date)
if(changelog_date STREQUAL "")
  message(FATAL_ERROR "debian/changelog: cannot read the newest entry's date: ${changelog_trailer}")
endif()
if(NOT man_title MATCHES "^\\.TH CHESS 6 ${changelog_date} ")
  message(FATAL_ERROR "doc/chess.6's title line '${man_title}' is not dated ${changelog_date}, "
                      "the date of debian/changelog's newest entry")
endif()

# The value of a one-line field of debian/control's source or binary stanza.
function(chess_control_field field result)
  file(STRINGS ${CHESS_DEBIAN_SOURCE}/control line REGEX "^${field}: " LIMIT_COUNT 1)
  if(NOT line)
    message(FATAL_ERROR "debian/control has no ${field} field")
  endif()
  string(REGEX REPLACE "^${field}: *" "" value "${line}")
  string(STRIP "${value}" value)
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

chess_control_field(Maintainer control_maintainer)
chess_control_field(Homepage control_homepage)
set(CHESS_MAINTAINER "${control_maintainer}" CACHE STRING
    "The packages' maintainer, as 'Name <address>' (the default is debian/control's)")
set(CHESS_HOMEPAGE "${control_homepage}" CACHE STRING
    "The packages' home page (the default is debian/control's)")
if(NOT CHESS_MAINTAINER STREQUAL control_maintainer OR NOT CHESS_HOMEPAGE STREQUAL control_homepage)
  message(WARNING "CHESS_MAINTAINER or CHESS_HOMEPAGE differs from debian/control: "
                  "the source package built from debian/ still names '${control_maintainer}' "
                  "and ${control_homepage}; change debian/control (and debian/changelog's "
                  "trailer) to match.")
endif()

# The Description: its first line is the summary; the indented lines that
# follow are the long text, " ." standing for an empty line.
file(STRINGS ${CHESS_DEBIAN_SOURCE}/control control_lines)
set(in_description FALSE)
set(CHESS_DESCRIPTION "")
foreach(line IN LISTS control_lines)
  if(line MATCHES "^Description: (.*)$")
    set(CHESS_SUMMARY "${CMAKE_MATCH_1}")
    set(in_description TRUE)
  elseif(in_description AND line MATCHES "^ (.*)$")
    set(text "${CMAKE_MATCH_1}")
    if(text STREQUAL ".")
      set(text "")
    endif()
    string(APPEND CHESS_DESCRIPTION "${text}\n")
  elseif(in_description)
    # The first package's Description is the game's; chess-web's follows.
    break()
  endif()
endforeach()
string(STRIP "${CHESS_DESCRIPTION}" CHESS_DESCRIPTION)

# LICENSE's text as a copyright-file paragraph: each line indented by one
# blank, an empty line written as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
list(FILTER license_lines EXCLUDE REGEX "^(MIT License|Copyright .*)$")
set(license_paragraph "")
foreach(line IN LISTS license_lines)
  if(line STREQUAL "")
    if(NOT license_paragraph STREQUAL "")
      string(APPEND license_paragraph "\n .")
    endif()
  else()
    string(APPEND license_paragraph "\n ${line}")
  endif()
endforeach()
file(READ ${CHESS_DEBIAN_SOURCE}/copyright copyright_text)
string(FIND "${copyright_text}" "License: Expat${license_paragraph}\n" found)
if(found EQUAL -1)
  message(FATAL_ERROR "debian/copyright's Expat paragraph is not LICENSE's text")
endif()
string(FIND "${copyright_text}" "\nSource: ${control_homepage}\n" found)
if(found EQUAL -1)
  message(FATAL_ERROR "debian/copyright's Source: is not debian/control's Homepage (${control_homepage})")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright_line REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" copyright_holder "${copyright_line}")
string(FIND "${copyright_text}" "\nCopyright: ${copyright_holder}\n" found)
if(found EQUAL -1)
  message(FATAL_ERROR "debian/copyright does not name LICENSE's holder: ${copyright_holder}")
endif()
