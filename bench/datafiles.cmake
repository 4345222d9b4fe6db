# Project data exported, merged and imported from SPSS and Stata files (see DataFilesBench.cpp).
vx_bench(bench_datafiles SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataFilesBench.cpp
  LIBS vx_import ${VX_READSTAT_LIBRARY})
