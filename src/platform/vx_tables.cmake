# Tables from outside: delimited text (own streaming reader), workbooks (own XLSX and ODS
# readers over libzip and pugixml, old XLS through FreeXL), office containers read in memory;
# workbooks written as XLSX (libxlsxwriter) and ODS (own writer over libzip).
if(NOT TARGET PkgConfig::VX_PUGIXML)
  pkg_check_modules(VX_PUGIXML REQUIRED IMPORTED_TARGET GLOBAL pugixml)
endif()
pkg_check_modules(VX_FREEXL REQUIRED IMPORTED_TARGET GLOBAL freexl)
pkg_check_modules(VX_XLSXWRITER REQUIRED IMPORTED_TARGET GLOBAL xlsxwriter)

vx_core_library(vx_tables SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TextLineReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CsvReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZipMembers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Spreadsheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpreadsheetWriter.cpp
  DEPS vx_platform PkgConfig::VX_LIBZIP PkgConfig::VX_PUGIXML PkgConfig::VX_FREEXL
       PkgConfig::VX_XLSXWRITER
)
