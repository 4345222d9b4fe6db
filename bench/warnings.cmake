vx_bench(bench_warnings SOURCES ${CMAKE_CURRENT_LIST_DIR}/WarningsBench.cpp LIBS vx_dictionaries)
