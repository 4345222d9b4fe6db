# The crosstab's counts and statistics over 1,000,000 generated cases.
vx_bench(bench_crosstab SOURCES ${CMAKE_CURRENT_LIST_DIR}/CrosstabBench.cpp LIBS vx_crosstab)
