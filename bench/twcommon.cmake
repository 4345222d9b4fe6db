vx_bench(bench_twcommon
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TwCommonBench.cpp
  LIBS vx_bench_corpus twcommon_core Threads::Threads)
