# The table saver and the export module: result grids written as text, delimited text, HTML,
# XML, JSON, workbooks, dBase, SPSS (ReadStat) and Stata files, and as pictures.
# libreadstat-dev ships no pkg-config file.
find_library(VX_READSTAT_LIBRARY readstat REQUIRED)
find_path(VX_READSTAT_INCLUDE readstat.h REQUIRED)
vx_core_library(vx_reports SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GridTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableWriters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemStatistics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectWorkbook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Tableau.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableauExport.cpp
  DEPS vx_tables vx_xbase vx_data vx_dataexport vx_stata vx_project vx_progress vx_services vx_rtf
       ${VX_READSTAT_LIBRARY}
)
target_include_directories(vx_reports PRIVATE ${VX_READSTAT_INCLUDE})
