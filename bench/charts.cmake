# Charts: the word cloud's layout of 500 and 2,000 words.
vx_bench(bench_charts SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChartsBench.cpp LIBS vx_charts)
