vx_bench(bench_twcommon
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TwCommonBench.cpp ${CMAKE_CURRENT_LIST_DIR}/CorpusGenerator.cpp
  LIBS twcommon_core Threads::Threads)
