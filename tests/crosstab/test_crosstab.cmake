# The crosstab: statistics against SciPy and a dense reference, the computation on
# small tables, and the window and the chooser offscreen.
vx_test(test_crosstab SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabStatisticsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabFormTest.cpp
  LIBS vx_crosstab_forms
  GUI
)
