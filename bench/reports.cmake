# The table saver at a million cells: XLSX, TAB and SAV files of 100,000 rows by 10 columns;
# item statistics of 1,000,000 cases by 20 items as SAV and DTA files and appended to a project;
# a project of 100,000 cases by 20 variables as a workbook.
vx_bench(bench_reports SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportsBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemStatisticsBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectWorkbookBench.cpp LIBS vx_reports)
