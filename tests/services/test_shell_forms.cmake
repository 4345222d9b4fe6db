# The message window and flash notice, offscreen.
vx_test(test_shell_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MessageFrmTest.cpp
  LIBS vx_shell_forms vx_progress_forms
  GUI
)
