# The table layer at corpus size: creation, a full pass, a filtered count, random access.
vx_bench(bench_xbase SOURCES ${CMAKE_CURRENT_LIST_DIR}/XbaseBench.cpp LIBS vx_xbase)
