# The Frequencies page: the sample project opened and counted once, and the
# word grid at 50,000 rows (fill, sort, paint).
vx_bench(bench_frequencies SOURCES ${CMAKE_CURRENT_LIST_DIR}/FrequenciesBench.cpp
  LIBS vx_frequencies_forms vx_package)
add_dependencies(bench_frequencies TW_Common vx_sample_data)
# vx_shellutil and vx_dictionaries both define IsAtBracketItem and ContainsWildcard.
target_link_options(bench_frequencies PRIVATE -Wl,--allow-multiple-definition)
