vx_test(test_package SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProjectPackageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportStoreTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RetrievalExportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataExportTest.cpp
  LIBS vx_package vx_dataexport vx_import PkgConfig::VX_LIBZIP PkgConfig::VX_SQLITE3
)
