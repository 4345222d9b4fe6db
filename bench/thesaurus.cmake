vx_bench(bench_thesaurus SOURCES ${CMAKE_CURRENT_LIST_DIR}/ThesaurusBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchingWordsBench.cpp LIBS vx_thesaurus)
target_compile_definitions(bench_thesaurus PRIVATE
  VX_AMERICAN_DICTIONARY="Proof/American.pdct"
  VX_WORDNET_PACKAGE="Proof/WordNet.vth")
