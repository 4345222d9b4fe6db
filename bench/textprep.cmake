# Preparing the work table at corpus size, against the table layer's own copy speed.
vx_bench(bench_textprep SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextPrepBench.cpp LIBS vx_textprep)
