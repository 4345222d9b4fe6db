# Text preparation: the text filter and the work table with its batch exchange (the routine
# program of the script tests and the script runner are used for real), and the filter dialog.
vx_test(test_textprep SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TextFilterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextCleanerTest.cpp
  LIBS vx_textprep vx_textclean
)
add_dependencies(test_textprep TW_LB vx_test_routine_program)

find_package(Qt6 REQUIRED COMPONENTS Test)
vx_test(test_textprep_forms GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TextFilterDlgTest.cpp
  LIBS vx_engine_forms Qt6::Test
)
