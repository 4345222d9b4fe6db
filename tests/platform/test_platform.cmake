vx_test(test_platform SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AnsiCodecTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TablesTest.cpp
  LIBS vx_platform vx_tables PkgConfig::VX_LIBZIP
)
