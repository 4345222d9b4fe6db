# The exploration wizard's sampling at corpus size.
vx_bench(bench_variablechoice SOURCES ${CMAKE_CURRENT_LIST_DIR}/VariableChoiceBench.cpp
  LIBS vx_mainwindow)
