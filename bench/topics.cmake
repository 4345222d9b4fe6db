# Topic extraction: the engine's NMF, the factor analysis and the estimated frequencies.
vx_bench(bench_topics
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TopicBench.cpp
  LIBS vx_topics twcommon_core)
