# Progress and status, input and find dialogs, grid sizing and window placement, offscreen.
vx_test(test_progress SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProgressTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueryFindTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridHelpersTest.cpp
  LIBS vx_progress_forms vx_data
  GUI
)
