# The report stores (".sup" side store, ".session" store) over SQLite with zlib-compressed
# fields, the result import, and the project package (".tprj", legacy ".tpj") over libzip.
if(NOT TARGET PkgConfig::VX_SQLITE3)
  pkg_check_modules(VX_SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
endif()
if(NOT TARGET PkgConfig::VX_ZLIB)
  pkg_check_modules(VX_ZLIB REQUIRED IMPORTED_TARGET GLOBAL zlib)
endif()
if(NOT TARGET PkgConfig::VX_LIBZIP)
  pkg_check_modules(VX_LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
endif()

vx_core_library(vx_package SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReportStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectPackage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RetrievalExport.cpp
  DEPS vx_data vx_project vx_casefilter vx_shellutil vx_services vx_state vx_platform
       PkgConfig::VX_SQLITE3 PkgConfig::VX_ZLIB PkgConfig::VX_LIBZIP
)
