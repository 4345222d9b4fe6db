# A retrieval result grid saved as a new project's members.
vx_bench(bench_retrievalexport SOURCES ${CMAKE_CURRENT_LIST_DIR}/RetrievalExportBench.cpp
  LIBS vx_package)
