# The Frequencies page: the sample project opened and counted once, and the
# word grid at 50,000 rows (fill, sort, paint).
vx_bench(bench_frequencies SOURCES ${CMAKE_CURRENT_LIST_DIR}/FrequenciesBench.cpp
  LIBS vx_frequencies_forms vx_package)
add_dependencies(bench_frequencies TW_Common vx_sample_data)
vx_bench(bench_norms SOURCES ${CMAKE_CURRENT_LIST_DIR}/NormsBench.cpp LIBS vx_frequencies)
vx_bench(bench_wordgrid_actions SOURCES ${CMAKE_CURRENT_LIST_DIR}/WordGridActionsBench.cpp
  LIBS vx_frequencies)
vx_bench(bench_suggestions SOURCES ${CMAKE_CURRENT_LIST_DIR}/SuggestionsBench.cpp LIBS vx_frequencies)
