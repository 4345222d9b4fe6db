# Keyword retrieval over 1,000,000 generated documents: grouping, list
# combination and the variable filter, then 300,000 hit rows.
vx_bench(bench_retrieval SOURCES ${CMAKE_CURRENT_LIST_DIR}/RetrievalBench.cpp
  LIBS vx_bench_corpus vx_kwic)
