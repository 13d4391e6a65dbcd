# The distribution's hardening flags on every build a user or packager makes:
# the programs read files, cable bytes and USB answers from devices, just
# where buffer checks (_FORTIFY_SOURCE), a stack protector, read-only
# relocations bound at start (full RELRO) and a position-independent program
# stop a fault from becoming an exploit. The flags come from Debian's own
# dpkg-buildflags, so they follow the distribution's choice; without it the
# build goes on with the compiler's defaults.
#
# The package build gets the same flags from debhelper (debian/rules) and
# turns this off, so no flag is given twice. The sanitizer and fuzz builds
# keep their own instrumentation, which _FORTIFY_SOURCE would hide faults from.
option(LUMIGRAB_HARDENING "Build with the hardening flags of dpkg-buildflags, when it is installed" ON)
# Whether this build has every protection, fortified functions included (the
# check of the installed tree then holds the programs to it).
set(LUMIGRAB_HARDENED OFF)

# Executables as position-independent as the libraries, whatever the
# compiler's default.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

if(NOT LUMIGRAB_HARDENING OR LUMIGRAB_SANITIZE OR LUMIGRAB_FUZZ)
  return()
endif()

# Two protections Debian 12's dpkg-buildflags does not give yet, though its
# hardening-check asks for control-flow protection: indirect branches land
# only on marked entries and returns are checked against a shadow stack
# (-fcf-protection), and a large stack frame is touched page by page so it
# cannot jump over the guard page (-fstack-clash-protection). Each is taken
# where the compiler has it. The linker marks a program as protected only
# when every object in it is; the C library's start files on Debian 12 carry
# no mark, though their code takes no indirect branch into our code, so the
# mark is asked for outright where the linker knows how.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
foreach(flag -fcf-protection -fstack-clash-protection)
  string(MAKE_C_IDENTIFIER "LUMIGRAB_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options(${flag})
  endif()
endforeach()
if(LUMIGRAB_HAS_fcf_protection)
  check_linker_flag(CXX "LINKER:-z,ibt,-z,shstk" LUMIGRAB_LINKS_CONTROL_FLOW_MARK)
  if(LUMIGRAB_LINKS_CONTROL_FLOW_MARK)
    add_link_options("LINKER:-z,ibt,-z,shstk")
  endif()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: building without the distribution's hardening flags")
  return()
endif()

# What dpkg-buildflags gives besides hardening is left out: the build type
# chooses optimisation and debug information, a build folder's path belongs
# to the package build, and a user's build never stops on a warning it did not
# ask to be an error (-Werror=format-security becomes -Wformat-security).
function(lumigrab_dpkg_buildflags kind result)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all"
            ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "dpkg-buildflags --get ${kind} failed: building without its flags")
    set(flags "")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g.*|O.*|f(file|debug|macro)-prefix-map=.*)$")
  list(TRANSFORM flags REPLACE "^-Werror=" "-W")
  set(${result} ${flags} PARENT_SCOPE)
endfunction()

lumigrab_dpkg_buildflags(CPPFLAGS lumigrab_cppflags)
lumigrab_dpkg_buildflags(CXXFLAGS lumigrab_cxxflags)
lumigrab_dpkg_buildflags(LDFLAGS lumigrab_ldflags)

# glibc's buffer checks need an optimised build and warn without one, so a
# Debug build (or one with no optimisation in its flags) leaves them out.
set(lumigrab_fortify ${lumigrab_cppflags})
list(FILTER lumigrab_fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE")
list(FILTER lumigrab_cppflags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
get_property(lumigrab_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(lumigrab_multi_config)
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${lumigrab_fortify}>")
else()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" lumigrab_build_type)
  if(" ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${lumigrab_build_type}} " MATCHES " -O([1-3sz]|g|fast)? ")
    add_compile_options(${lumigrab_fortify})
    set(LUMIGRAB_HARDENED ON)
  endif()
endif()
add_compile_options(${lumigrab_cppflags} ${lumigrab_cxxflags})
add_link_options(${lumigrab_ldflags})
