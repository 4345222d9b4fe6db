# Stata data files at a million cases: writing release 118, reading a variable, filtering.
vx_bench(bench_stata SOURCES ${CMAKE_CURRENT_LIST_DIR}/StataBench.cpp LIBS vx_stata vx_casefilter)
