# Network files: the GEXF of a large co-occurrence network.
vx_bench(bench_network SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetworkBench.cpp LIBS vx_cooccurrence)
