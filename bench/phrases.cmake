vx_bench(bench_phrases
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhraseBench.cpp
  LIBS vx_bench_corpus twcommon_core Threads::Threads)
# The phrase window's suggestions over 7,500 phrases of "Hits.sec".
vx_bench(bench_phrase_overlaps SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhraseOverlapBench.cpp
  LIBS vx_phrases)
