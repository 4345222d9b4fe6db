# Mail stores, SEC filings, RIS references, a folder of documents and a CSV file made into
# tables (see ImportBench.cpp).
vx_bench(bench_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImportBench.cpp LIBS vx_import)
