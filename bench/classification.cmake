# The classification window's passes over 100,000 generated cases.
vx_bench(bench_classification
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClassificationBench.cpp
  LIBS vx_classification)
