vx_bench(bench_phrases
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhraseBench.cpp ${CMAKE_CURRENT_LIST_DIR}/CorpusGenerator.cpp
  LIBS twcommon_core Threads::Threads)
