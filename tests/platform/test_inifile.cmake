# INI files, UTF-8 rule and zip archives.
vx_test(test_inifile SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/IniFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utf8Test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZipTest.cpp
  LIBS vx_platform PkgConfig::VX_LIBZIP
)
