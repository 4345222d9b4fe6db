vx_bench(bench_unknownwords SOURCES ${CMAKE_CURRENT_LIST_DIR}/UnknownWordsBench.cpp
  LIBS vx_unknownwords)
target_compile_definitions(bench_unknownwords PRIVATE
  VX_AMERICAN_DICTIONARY="Proof/American.pdct")
