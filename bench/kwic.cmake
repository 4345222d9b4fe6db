# Keyword-in-context at its row limit: rows from 300,000 locations over
# 1,000,000 generated documents, and their "Keyword & Before" sort.
vx_bench(bench_kwic SOURCES ${CMAKE_CURRENT_LIST_DIR}/KwicBench.cpp
  LIBS vx_bench_corpus vx_kwic)
