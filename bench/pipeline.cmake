# A whole text-processing run against the engine's own time for the same texts.
vx_bench(bench_pipeline SOURCES ${CMAKE_CURRENT_LIST_DIR}/PipelineBench.cpp LIBS vx_runconfig)
add_dependencies(bench_pipeline TW_Common)
# vx_shellutil and vx_dictionaries both define IsAtBracketItem and ContainsWildcard.
