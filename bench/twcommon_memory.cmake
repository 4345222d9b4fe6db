vx_bench(bench_twcommon_memory
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TwCommonMemoryBench.cpp ${CMAKE_CURRENT_LIST_DIR}/CorpusGenerator.cpp
  LIBS twcommon_core Threads::Threads)
