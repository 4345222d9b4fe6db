# The table saver at a million cells: XLSX, TAB and SAV files of 100,000 rows by 10 columns.
vx_bench(bench_reports SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportsBench.cpp LIBS vx_reports)
