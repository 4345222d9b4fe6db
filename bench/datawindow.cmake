# The project window's grid, Structure rows and case deletion at corpus size.
vx_bench(bench_datawindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataWindowBench.cpp
  LIBS vx_datawindow)
