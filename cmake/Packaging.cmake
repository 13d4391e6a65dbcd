# Installing Lumigrab like its neighbours (programs, manual pages, AppStream
# data, documentation, the USB cable's udev rule). The Debian package is
# built from debian/ (`make package`); the window's own files (desktop entry,
# icon) are installed by app/.
include(GNUInstallDirs)

# The project's web address, which names the AppStream screenshot
# (data/screenshots/ on the web site).
set(LUMIGRAB_HOMEPAGE "https://lumigrab.example.org" CACHE STRING "The project's web address")
# In the Debian package build, debhelper installs the udev rule, the
# copyright and the changelog from debian/ itself (debian/rules).
option(LUMIGRAB_DEBHELPER_INSTALLS "debhelper installs the udev rule, copyright and changelog" OFF)

set(lumigrab_data ${CMAKE_SOURCE_DIR}/data)
set(lumigrab_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(lumigrab_generated ${CMAKE_BINARY_DIR}/installed)
# Debian's name for the documentation folder is the package's, in lower case.
set(lumigrab_docdir ${CMAKE_INSTALL_DATADIR}/doc/lumigrab)

# The command-line tools (the window installs itself in app/).
if(TARGET lumigrab-capture)
  install(TARGETS lumigrab-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET virtual-ti92)
  install(TARGETS virtual-ti92 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The manual pages' lists of cables and models are filled in from the tables
# the programs read (data/man/FillManualPage.cpp), so that they never tell
# another story than --help.
add_executable(lumigrab_fill_manual_page ${lumigrab_data}/man/FillManualPage.cpp)
target_link_libraries(lumigrab_fill_manual_page PRIVATE lumigrab_chooser)
set(lumigrab_manual_pages)
foreach(page IN ITEMS lumigrab lumigrab-capture virtual-ti92)
  set(output ${lumigrab_generated}/${page}.1)
  add_custom_command(OUTPUT ${output}
                     COMMAND lumigrab_fill_manual_page ${lumigrab_data}/man/${page}.1.in ${output}
                     DEPENDS lumigrab_fill_manual_page ${lumigrab_data}/man/${page}.1.in
                     VERBATIM)
  list(APPEND lumigrab_manual_pages ${output})
endforeach()
add_custom_target(manual_pages DEPENDS ${lumigrab_manual_pages})

# Manual pages and the changelog go out compressed, without a time stamp in
# the gzip header, so that the same sources give the same package.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/debian/changelog ${lumigrab_generated}/changelog COPYONLY)
set(lumigrab_compressed)
foreach(source IN LISTS lumigrab_manual_pages ITEMS ${lumigrab_generated}/changelog)
  get_filename_component(name ${source} NAME)
  get_filename_component(input ${source} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
  set(output ${lumigrab_generated}/${name}.gz)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${input} > ${output}
                     DEPENDS ${input}
                     VERBATIM)
  list(APPEND lumigrab_compressed ${output})
endforeach()
add_custom_target(installed_documents ALL DEPENDS ${lumigrab_compressed})

install(FILES ${lumigrab_generated}/lumigrab.1.gz ${lumigrab_generated}/lumigrab-capture.1.gz
              ${lumigrab_generated}/virtual-ti92.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(lumigrab_metainfo io.github.lumigrab.Lumigrab.metainfo.xml)
configure_file(${lumigrab_data}/${lumigrab_metainfo}.in ${lumigrab_generated}/${lumigrab_metainfo}
               @ONLY)
install(FILES ${lumigrab_generated}/${lumigrab_metainfo}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${lumigrab_docdir})
if(NOT LUMIGRAB_DEBHELPER_INSTALLS)
  install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${lumigrab_generated}/changelog.gz
          DESTINATION ${lumigrab_docdir})
  # udev reads rules from <prefix>/lib/udev/rules.d only for the /usr prefix
  # of a package; from a source installation elsewhere the rule is copied to
  # /etc/udev/rules.d by hand (see the manual pages).
  install(FILES ${lumigrab_packaging}/69-lumigrab-usb-link.rules DESTINATION lib/udev/rules.d)
endif()
