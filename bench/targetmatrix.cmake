# Target items against the others: matrix cells, shared units with their texts, and
# proximity rows (no engine).
vx_bench(bench_targetmatrix
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TargetMatrixBench.cpp
  LIBS vx_cooccurrence)
