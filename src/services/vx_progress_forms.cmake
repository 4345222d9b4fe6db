# The progress windows, the input and find dialogs, grid sizing and window
# placement, and the widget user interaction that shows them.
vx_forms_library(vx_progress_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProgressFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueryFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FindFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WidgetInteraction.cpp
  DEPS vx_progress vx_shell_forms vx_state vx_shellutil
)
