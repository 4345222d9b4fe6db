# Topic extraction: the engine's NMF, the factor analysis, the estimated frequencies,
# the enrichment, the results view and the topic map.
vx_bench(bench_topics
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TopicBench.cpp
  LIBS vx_topics twcommon_core)
