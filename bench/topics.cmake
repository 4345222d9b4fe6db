# Topic extraction: the engine's NMF, the factor analysis, the estimated frequencies,
# the enrichment, the results view, the topic map and a whole run over generated documents.
vx_bench(bench_topics
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TopicBench.cpp
  LIBS vx_bench_engine_corpus vx_topics twcommon_core)
