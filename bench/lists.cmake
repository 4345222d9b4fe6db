vx_bench(bench_lists SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListsBench.cpp LIBS vx_lists)
