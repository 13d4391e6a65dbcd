# Installing Lumigrab like its neighbours (programs, manual pages, AppStream
# data, documentation, the USB cable's udev rule) and `make package`, a
# Debian package built with CPack. The window's own files (desktop entry,
# icon) are installed by app/.
include(GNUInstallDirs)

# The project's web address and the package's maintainer. The address names
# the AppStream screenshot (data/screenshots/ on the web site) and the
# package's home page.
set(LUMIGRAB_HOMEPAGE "https://lumigrab.example.org" CACHE STRING "The project's web address")
set(LUMIGRAB_MAINTAINER_NAME "The Lumigrab developers" CACHE STRING "The package maintainer's name")
set(LUMIGRAB_MAINTAINER_EMAIL "maintainers@lumigrab.example.org" CACHE STRING
    "The package maintainer's address")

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
configure_file(${lumigrab_packaging}/changelog ${lumigrab_generated}/changelog @ONLY)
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

install(FILES ${lumigrab_packaging}/copyright ${lumigrab_generated}/changelog.gz
              ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${lumigrab_docdir})

# udev reads rules from <prefix>/lib/udev/rules.d only for the /usr prefix of
# a package; from a source installation elsewhere the rule is copied to
# /etc/udev/rules.d by hand (see the manual pages).
install(FILES ${lumigrab_packaging}/69-lumigrab-usb-link.rules DESTINATION lib/udev/rules.d)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumigrab)
set(CPACK_PACKAGE_VENDOR "${LUMIGRAB_MAINTAINER_NAME}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screenshot utility for the TI-92")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumigrab captures the screen of a TI-92 calculator linked to the PC\n"
    "through a parallel port or card, a serial link cable or the USB link\n"
    "cable, shows it in grey levels in a small window and saves it as a BMP\n"
    "file, copies it to the clipboard or drags it out as a PNG file.\n"
    "lumigrab-capture does the same from the command line, and virtual-ti92\n"
    "plays a calculator for trying it out without one.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUMIGRAB_MAINTAINER_NAME} <${LUMIGRAB_MAINTAINER_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LUMIGRAB_HOMEPAGE}")
# Dependencies as the programs link them, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
