# A three-criterion case filter at a million cases.
vx_bench(bench_casefilter SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaseFilterBench.cpp LIBS vx_casefilter)
