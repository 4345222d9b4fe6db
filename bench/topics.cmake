# Topic extraction: the engine's NMF, the factor analysis, the estimated frequencies,
# the enrichment, the results view, the topic map and a whole run over generated documents.
vx_bench(bench_topics
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TopicBench.cpp
          ${CMAKE_CURRENT_LIST_DIR}/EngineBenchCorpus.cpp ${CMAKE_CURRENT_LIST_DIR}/CorpusGenerator.cpp
  LIBS vx_topics twcommon_core)
