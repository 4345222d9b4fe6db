# The data files of a post-processing script run.
vx_bench(bench_postscripts SOURCES ${CMAKE_CURRENT_LIST_DIR}/PostScriptsBench.cpp LIBS vx_postscripts)
