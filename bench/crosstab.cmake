# The crosstab's counts and statistics over 1,000,000 generated cases, and the
# other-keywords table over the engine's matrices of generated documents.
vx_bench(bench_crosstab
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CrosstabBench.cpp
  LIBS vx_bench_engine_corpus vx_crosstab twcommon_core)
