# The project window's grid, Structure rows, case deletion, variable transforms and the data
# tools (statistics, duplicates, spreadsheet) at corpus size.
vx_bench(bench_datawindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataWindowBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariableTransformBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataToolsBench.cpp
  LIBS vx_datawindow)
