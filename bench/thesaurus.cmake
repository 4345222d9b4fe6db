vx_bench(bench_thesaurus SOURCES ${CMAKE_CURRENT_LIST_DIR}/ThesaurusBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchingWordsBench.cpp LIBS vx_thesaurus)
target_compile_definitions(bench_thesaurus PRIVATE
  VX_AMERICAN_DICTIONARY="${CMAKE_BINARY_DIR}/bin/Proof/American.pdct"
  VX_WORDNET_PACKAGE="${CMAKE_BINARY_DIR}/bin/Proof/WordNet.vth")
