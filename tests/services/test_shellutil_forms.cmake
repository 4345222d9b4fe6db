vx_test(test_shellutil_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RowSizingTest.cpp
  LIBS vx_shellutil_forms
  GUI
)
