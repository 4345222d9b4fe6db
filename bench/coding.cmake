# Coding: autocoding 100,000 documents of 2 KB by paragraphs (target under 60 s) and coding
# 10,000 retrieved hits (target under 30 s), documents read and stored in memory.
vx_bench(bench_coding SOURCES ${CMAKE_CURRENT_LIST_DIR}/CodingBench.cpp LIBS vx_kwic Qt6::Gui)
