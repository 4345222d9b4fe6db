# Correspondence analysis of crosstab-sized tables.
vx_bench(bench_correspondence SOURCES ${CMAKE_CURRENT_LIST_DIR}/CorrespondenceBench.cpp
         LIBS vx_correspondence)
