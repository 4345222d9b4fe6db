# Named-entity extraction over a million generated documents.
vx_bench(bench_namedentities SOURCES ${CMAKE_CURRENT_LIST_DIR}/NamedEntitiesBench.cpp
  LIBS vx_phrases)
