# Turns the facts of packaging/about.cmake into the text each file that
# describes Lumigrab needs: the AppStream data's description, keywords and the
# USB ids it provides for, the desktop entry's keywords, and the substitution
# variables debian/rules hands to dpkg-gencontrol for the package's
# description.
include(${CMAKE_SOURCE_DIR}/packaging/about.cmake)

# AppStream: one <p> per paragraph and one <keyword> per keyword.
set(LUMIGRAB_METAINFO_DESCRIPTION)
foreach(lumigrab_paragraph IN LISTS LUMIGRAB_DESCRIPTION)
  string(REPLACE "&" "&amp;" lumigrab_paragraph "${lumigrab_paragraph}")
  string(REPLACE "<" "&lt;" lumigrab_paragraph "${lumigrab_paragraph}")
  string(APPEND LUMIGRAB_METAINFO_DESCRIPTION "    <p>${lumigrab_paragraph}</p>\n")
endforeach()
string(STRIP "${LUMIGRAB_METAINFO_DESCRIPTION}" LUMIGRAB_METAINFO_DESCRIPTION)
set(lumigrab_all_keywords ${LUMIGRAB_CALCULATORS} ${LUMIGRAB_KEYWORDS})
list(TRANSFORM lumigrab_all_keywords PREPEND "    <keyword>" OUTPUT_VARIABLE lumigrab_keyword_lines)
list(TRANSFORM lumigrab_keyword_lines APPEND "</keyword>")
list(JOIN lumigrab_keyword_lines "\n" LUMIGRAB_METAINFO_KEYWORDS)
string(STRIP "${LUMIGRAB_METAINFO_KEYWORDS}" LUMIGRAB_METAINFO_KEYWORDS)

# Every USB device the udev rule opens to the user, so that a software centre
# can offer Lumigrab when one is plugged in.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/69-lumigrab-usb-link.rules lumigrab_rules REGEX "^[^#].*idVendor")
set(LUMIGRAB_METAINFO_MODALIASES)
foreach(lumigrab_rule IN LISTS lumigrab_rules)
  if(NOT lumigrab_rule MATCHES "idVendor}==\"([0-9a-fA-F]+)\".*idProduct}==\"([0-9a-fA-F]+)\"")
    message(FATAL_ERROR "packaging/69-lumigrab-usb-link.rules: no USB id in: ${lumigrab_rule}")
  endif()
  string(TOUPPER "${CMAKE_MATCH_1}" lumigrab_vendor)
  string(TOUPPER "${CMAKE_MATCH_2}" lumigrab_product)
  string(APPEND LUMIGRAB_METAINFO_MODALIASES "    <modalias>usb:v${lumigrab_vendor}p${lumigrab_product}d*</modalias>\n")
endforeach()
string(STRIP "${LUMIGRAB_METAINFO_MODALIASES}" LUMIGRAB_METAINFO_MODALIASES)

# The desktop entry's list, each entry ended by a semicolon.
list(JOIN lumigrab_all_keywords ";" LUMIGRAB_DESKTOP_KEYWORDS)
string(APPEND LUMIGRAB_DESKTOP_KEYWORDS ";")

# Debian's extended description: lines of at most 72 characters, paragraphs
# parted by an empty line. dpkg-gencontrol puts the leading space after each
# ${Newline} itself, and writes an empty line as the " ." that parts them.
set(lumigrab_debian_description)
foreach(lumigrab_paragraph IN LISTS LUMIGRAB_DESCRIPTION)
  if(NOT "${lumigrab_debian_description}" STREQUAL "")
    string(APPEND lumigrab_debian_description "\${Newline}\${Newline}")
  endif()
  string(REPLACE " " ";" lumigrab_words "${lumigrab_paragraph}")
  set(lumigrab_line)
  foreach(lumigrab_word IN LISTS lumigrab_words)
    string(LENGTH "${lumigrab_line} ${lumigrab_word}" lumigrab_length)
    if(NOT "${lumigrab_line}" STREQUAL "" AND lumigrab_length GREATER 72)
      string(APPEND lumigrab_debian_description "${lumigrab_line}\${Newline}")
      set(lumigrab_line "${lumigrab_word}")
    elseif(NOT "${lumigrab_line}" STREQUAL "")
      string(APPEND lumigrab_line " ${lumigrab_word}")
    else()
      set(lumigrab_line "${lumigrab_word}")
    endif()
  endforeach()
  string(APPEND lumigrab_debian_description "${lumigrab_line}")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/installed/lumigrab.substvars
     "lumigrab:Summary=${LUMIGRAB_SUMMARY}\nlumigrab:Description=${lumigrab_debian_description}\n")
