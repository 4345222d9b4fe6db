# The sentence cleaner and the spelling correction's word counts, in MB per second on one core.
vx_bench(bench_textclean SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextCleanBench.cpp LIBS vx_textclean vx_spelling)
