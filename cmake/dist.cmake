# The release tarball, made by the dist target (cmake -P): the files git
# tracks at HEAD, under the one folder PREFIX/, written to OUTPUT. A tree
# with changes not yet committed or with files neither tracked nor ignored
# is refused, since the tarball would leave them out. Git's own settings
# (tar.umask, line-end conversion) are fixed, so every checkout of one commit
# gives the same tarball.

if(NOT GIT)
  message(FATAL_ERROR "The release tarball is made by git, which was not found.")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE} rev-parse --show-toplevel
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
file(REAL_PATH "${SOURCE}" source_path)
if(status EQUAL 0)
  file(REAL_PATH "${top}" top)
endif()
if(NOT status EQUAL 0 OR NOT top STREQUAL source_path)
  message(FATAL_ERROR "The release tarball is made from a git checkout of the project, "
                      "and ${SOURCE} is not the top of one.")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE} status --porcelain
                OUTPUT_VARIABLE changes COMMAND_ERROR_IS_FATAL ANY)
if(NOT changes STREQUAL "")
  message(FATAL_ERROR "The release tarball holds the files of the last commit; "
                      "commit or remove these first:\n${changes}")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE} -c tar.umask=022 -c core.autocrlf=false
                        archive --prefix=${PREFIX}/ -o ${OUTPUT} HEAD
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "The release tarball: ${OUTPUT}")
