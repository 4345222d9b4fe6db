vx_bench(bench_twcommon_process
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TwCommonProcessBench.cpp
  LIBS vx_bench_corpus TW_Common Threads::Threads)
target_include_directories(bench_twcommon_process PRIVATE ${PROJECT_SOURCE_DIR}/libs/twcommon/include)
