# AI: the usage log summary and view, the blocks of a document transformation, answers stored into a variable.
vx_bench(bench_ai SOURCES ${CMAKE_CURRENT_LIST_DIR}/AiBench.cpp LIBS vx_ai vx_data)
