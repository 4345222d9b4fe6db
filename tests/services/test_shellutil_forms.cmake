vx_test(test_shellutil_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RowSizingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlTextTest.cpp
  LIBS vx_shellutil_forms
  GUI
)
