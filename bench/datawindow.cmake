# The project window's grid, Structure rows, case deletion and variable transforms at corpus size.
vx_bench(bench_datawindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataWindowBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariableTransformBench.cpp
  LIBS vx_datawindow)
