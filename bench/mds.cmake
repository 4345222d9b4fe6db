# Multidimensional scaling: the classical start and the Guttman iterations.
vx_bench(bench_mds SOURCES ${CMAKE_CURRENT_LIST_DIR}/MdsBench.cpp LIBS vx_cooccurrence)
