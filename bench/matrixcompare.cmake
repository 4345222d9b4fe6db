# Two co-occurrence matrices compared (no engine): item and pair comparisons of
# 2,000 items, and a 7,000-item matrix file written and read.
vx_bench(bench_matrixcompare
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MatrixCompareBench.cpp
  LIBS vx_cooccurrence)
