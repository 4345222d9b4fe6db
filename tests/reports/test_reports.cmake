find_package(Qt6 REQUIRED COMPONENTS Test)
# The table saver and the export module: every format written and read back.
vx_test(test_reports SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TableSaverTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemStatisticsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemAppendTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectWorkbookTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableauTest.cpp
  LIBS vx_reports
)
target_include_directories(test_reports PRIVATE ${VX_READSTAT_INCLUDE})
vx_test(test_reports_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReportFormsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveInfoFrmTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableauExportFrmTest.cpp
  LIBS vx_reports_forms Qt6::Test
  GUI
)
