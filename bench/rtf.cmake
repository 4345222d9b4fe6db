# RTF to plain text (target: at least 100 MB/s).
vx_bench(bench_rtf SOURCES ${CMAKE_CURRENT_LIST_DIR}/RtfBench.cpp LIBS vx_rtf)
