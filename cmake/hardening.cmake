# Build flags from the environment, and the hardening every build gets.
#
# A distribution hands its flags in CFLAGS/CXXFLAGS/CPPFLAGS/LDFLAGS (as
# dpkg-buildflags gives them). CMake reads CXXFLAGS and LDFLAGS by itself at
# the first configure but ignores CPPFLAGS: those are added here, unless the
# caller already folded them into CXXFLAGS (as debhelper does).
#
# Hardening: the stack protector, _FORTIFY_SOURCE, PIE, full RELRO and
# immediate binding. Each is added only where the flags given do not already
# choose it, so a distribution's own choice (such as _FORTIFY_SOURCE=3, or
# turning one off) always wins.

if(NOT DEFINED CACHE{CHESS_CPPFLAGS})
  set(cppflags_from_environment "$ENV{CPPFLAGS}")
  string(STRIP "${cppflags_from_environment}" cppflags_from_environment)
  if(NOT cppflags_from_environment STREQUAL "")
    string(FIND " ${CMAKE_CXX_FLAGS} " " ${cppflags_from_environment} " already_given)
    if(NOT already_given EQUAL -1)
      set(cppflags_from_environment "")
    endif()
  endif()
  set(CHESS_CPPFLAGS "${cppflags_from_environment}" CACHE STRING
      "Preprocessor flags for every source (CPPFLAGS at the first configure)")
endif()
separate_arguments(chess_cppflags UNIX_COMMAND "${CHESS_CPPFLAGS}")
add_compile_options(${chess_cppflags})

option(CHESS_HARDENING "Add the stack protector, _FORTIFY_SOURCE, PIE, RELRO and BIND_NOW where the flags given lack them" ON)

# True when any flag in the given flags matches the pattern.
function(chess_flags_choose pattern flags result)
  if(" ${flags} " MATCHES "${pattern}")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(CHESS_HARDENING)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  set(compile_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} ${CHESS_CPPFLAGS}")
  set(link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${build_type}}")

  # The stack protector guards every function with a character buffer.
  # Debian's -fstack-protector-strong, which guards any local array or
  # address-taken local too, adds a canary to the search's leaf and clock
  # calls (about 1.6% more instructions, as much time in the search); a
  # distribution that passes it in CXXFLAGS gets it.
  chess_flags_choose("[ ]-f(no-)?stack-protector" "${compile_flags}" given)
  if(NOT given)
    add_compile_options(-fstack-protector)
  endif()

  # _FORTIFY_SOURCE works only when optimising; the sanitizers check the
  # same calls themselves and do not mix with glibc's checked variants.
  chess_flags_choose("[ ]-[DU]_FORTIFY_SOURCE" "${compile_flags}" given)
  if(NOT given AND NOT CHESS_SANITIZE AND NOT CHESS_FUZZ)
    add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  endif()

  # PIE, unless the flags given (or CMAKE_POSITION_INDEPENDENT_CODE) choose
  # for or against position-independent code themselves.
  chess_flags_choose("[ ]-f(no-)?(PIE|pie|PIC|pic)[ ]" "${compile_flags}" compile_given)
  chess_flags_choose("[ ]-(no-)?pie[ ]" "${link_flags}" link_given)
  if(NOT compile_given AND NOT link_given AND NOT DEFINED CMAKE_POSITION_INDEPENDENT_CODE)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  endif()

  chess_flags_choose("[ ,]-z,?relro" "${link_flags}" given)
  if(NOT given)
    add_link_options(LINKER:-z,relro)
  endif()
  chess_flags_choose("[ ,]-z,?now" "${link_flags}" given)
  if(NOT given)
    add_link_options(LINKER:-z,now)
  endif()
endif()

# Position-independent code, CMake's own way: check_pie_supported lets it
# link the executables with -pie as well. CMake compiles the static
# libraries with -fPIC, as if they could go into a shared library; every one
# of them ends in an executable, whose functions nothing can interpose, so
# the compiler may inline and call them directly, as it does under -fPIE.
if(CMAKE_POSITION_INDEPENDENT_CODE)
  include(CheckPIESupported)
  check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
  if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(WARNING "The linker cannot make position-independent executables:\n${pie_output}")
  endif()
  add_compile_options(-fno-semantic-interposition)
endif()
