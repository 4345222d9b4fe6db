# The message window and the flash notice (the widget user interaction that
# shows them is in vx_progress_forms).
vx_forms_library(vx_shell_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MessageFrm.cpp
  DEPS vx_services
)
