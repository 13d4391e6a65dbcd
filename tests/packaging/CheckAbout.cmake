# Holds what the README says Lumigrab is to packaging/about.cmake, from which
# the AppStream data, the desktop entry and the package's description are
# made: the README's first paragraph is the description's first paragraph,
# which names every calculator and cable of the lists, and the summary is a
# synopsis naming their maker.
# Usage: cmake -DSOURCE_DIR=<sources> -P CheckAbout.cmake
include(${SOURCE_DIR}/packaging/about.cmake)
set(problems "")

list(GET LUMIGRAB_DESCRIPTION 0 description)
foreach(name IN LISTS LUMIGRAB_CALCULATORS LUMIGRAB_CABLES)
  string(FIND "${description}" "${name}" at)
  if(at EQUAL -1)
    string(APPEND problems "the description's first paragraph does not name ${name}\n")
  endif()
endforeach()
# The summary is the package's synopsis and a software centre's one line:
# Debian keeps a synopsis under 80 characters, and it names the calculators'
# maker, the one name they all share.
string(LENGTH "${LUMIGRAB_SUMMARY}" length)
if(length GREATER_EQUAL 80)
  string(APPEND problems "the summary is ${length} characters long; a synopsis is under 80\n")
endif()
if(NOT LUMIGRAB_SUMMARY MATCHES "(^| )TI ")
  string(APPEND problems "the summary does not name the calculators' maker (TI)\n")
endif()

# The first paragraph under the title, its lines joined.
file(READ ${SOURCE_DIR}/README.md readme)
if(NOT readme MATCHES "^# [^\n]*\n\n(([^\n]+\n)+)")
  string(APPEND problems "README.md does not start with a title and a paragraph\n")
endif()
string(REGEX REPLACE "[ \n]+" " " first "${CMAKE_MATCH_1}")
string(STRIP "${first}" first)
if(NOT first STREQUAL description)
  string(APPEND problems "README.md's first paragraph is not the description's first paragraph "
                         "in packaging/about.cmake:\n  README: ${first}\n  about:  ${description}\n")
endif()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
message(STATUS "README, summary and description name the same calculators and cables")
