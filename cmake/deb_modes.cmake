# Run by cpack after it has made the .deb (CPACK_POST_BUILD_SCRIPTS): the
# package made again by dpkg-deb from its own contents with every mode
# normalised, so that it is the same whatever the umask of the build.
#
# CPack gives the package's folders and its ar members (debian-binary, the
# control and data archives) the modes the umask left them: under umask 077
# the folders come out 0700 and the members 0600. Here every folder and
# executable becomes 0755 and every other file 0644; dpkg-deb then writes
# its members 0644, owned by root, dated SOURCE_DATE_EPOCH (which the cpack
# run sets from debian/changelog).

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${CPACK_CHESS_DPKG_DEB} --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CPACK_CHESS_CHMOD} -R u=rwX,go=rX ${tree} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CPACK_CHESS_DPKG_DEB} --root-owner-group -Zgzip -z9 --build ${tree} ${deb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
