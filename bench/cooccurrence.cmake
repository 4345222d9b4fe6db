# Co-occurrence: the engine's matrix jobs over generated documents, the pure pass
# and the clustering on generated matrices, and the dendrogram of 2,000 items.
vx_bench(bench_cooccurrence
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CooccurrenceBench.cpp
  LIBS vx_bench_engine_corpus vx_cooccurrence twcommon_core)
