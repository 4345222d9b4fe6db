vx_bench(bench_twcommon_memory
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TwCommonMemoryBench.cpp
  LIBS vx_bench_corpus twcommon_core Threads::Threads)
