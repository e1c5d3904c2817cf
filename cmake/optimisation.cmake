# Whose optimisation a build uses. The flags a caller gives (CXXFLAGS in the
# environment, or CMAKE_CXX_FLAGS, at the first configure) come first on the
# compile line and the build type's flags after them, and the compiler takes
# the last -O it sees. So:
# - flags without an -O of their own (-g, -march=native) keep the build
#   type's optimisation: a Release build is -O3 whatever else is asked for;
# - flags with their own -O (a distribution's -O2, as dpkg-buildflags gives
#   it) keep theirs: the build types CMake filled in at this configure lose
#   their -O, so a Release build adds only -DNDEBUG, not -O3 on top.
# The build type None, which debhelper uses, adds nothing either way.
# Included right after project(), with chess_default_optimised_types naming
# the build types whose flags nobody gave before it.

if(" ${CMAKE_CXX_FLAGS} " MATCHES "[ \t]-O")
  foreach(type ${chess_default_optimised_types})
    string(REGEX REPLACE "(^|[ \t])-O[^ \t]*" "" flags "${CMAKE_CXX_FLAGS_${type}}")
    string(STRIP "${flags}" flags)
    set_property(CACHE CMAKE_CXX_FLAGS_${type} PROPERTY VALUE "${flags}")
  endforeach()
endif()
