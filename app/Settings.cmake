# The settings file and the INI text handling behind it, part of the core library.
target_sources(lumigrab_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IniScanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniInteger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SplicedSave.cpp)
