# Configures the tiny tree of tree/ once for each case and holds what the
# layer rules say to what they must: a tree whose layers use only lower
# levels configures; every other stops, naming the layers at fault.

cmake_policy(SET CMP0007 NEW)

# case, and what the configuration's output must hold (PASSES for a tree
# that configures)
set(cases
  "down" "PASSES"
  "sideways" "left_layer (middle/left/, level 1) uses right_layer (middle/right/, level 1)"
  "upwards" "base_layer (base/, level 0) uses top_layer (top/, level 2)"
  "linked_later" "base_layer (base/, level 0) uses left_layer (middle/left/, level 1)"
  "cycle" "the layers use each other in a cycle: left_layer -> right_layer -> top_layer -> left_layer"
  "no_level" "stray_layer (stray/) stands on no level"
  "include_unused" "top/Top.h includes base/Base.h, but top_layer (top/) does not use the layer of base/")

set(failures)
list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(at RANGE 0 ${last} 2)
  math(EXPR next "${at} + 1")
  list(GET cases ${at} case)
  list(GET cases ${next} expected)
  set(build ${WORK_DIR}/${case})
  file(REMOVE_RECURSE ${build})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/tree -B ${build} -DCASE=${case}
            -DLUMIGRAB_SOURCE_DIR=${SOURCE_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${output}")
  if(expected STREQUAL "PASSES")
    if(NOT result EQUAL 0)
      list(APPEND failures "${case}: the configuration stopped: ${output}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "${case}: the configuration passed; it must stop with: ${expected}")
  else()
    string(FIND "${said}" "${expected}" found)
    if(found EQUAL -1)
      list(APPEND failures "${case}: the configuration stopped without saying \"${expected}\":\n${output}")
    endif()
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()

# HACKING.md draws the project's own levels, the top first, each line its
# number and the folders as cmake/Levels.cmake gives them.
include(${SOURCE_DIR}/cmake/Levels.cmake)
file(READ ${SOURCE_DIR}/HACKING.md hacking)
list(LENGTH LUMIGRAB_LEVELS levels)
set(drawing)
set(level ${levels})
while(level GREATER 0)
  math(EXPR level "${level} - 1")
  list(GET LUMIGRAB_LEVELS ${level} folders)
  string(APPEND drawing "    ${level}   ${folders}\n")
endwhile()
string(FIND "${hacking}" "${drawing}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "HACKING.md does not draw the levels of cmake/Levels.cmake as:\n${drawing}")
endif()
