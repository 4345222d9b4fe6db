vx_bench(bench_speller SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpellerBench.cpp LIBS vx_spelling)
target_compile_definitions(bench_speller PRIVATE
  VX_AMERICAN_DICTIONARY="Proof/American.pdct")
