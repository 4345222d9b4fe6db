# The crosstab: statistics against SciPy and a dense reference, the computation on
# small tables and over the real engine, and the window and the chooser offscreen.
find_package(Qt6 REQUIRED COMPONENTS Test)
vx_test(test_crosstab SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabStatisticsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabEngineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabActionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabActionsFormTest.cpp
  LIBS vx_crosstab_forms Qt6::Test
  GUI
)
add_dependencies(test_crosstab TW_Common)
