# AI usage log: the usage dialog's summary and log view over 100,000 lines.
vx_bench(bench_ai SOURCES ${CMAKE_CURRENT_LIST_DIR}/AiBench.cpp LIBS vx_ai vx_data)
