# The message window, the flash notice and the widget user interaction.
vx_forms_library(vx_shell_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MessageFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WidgetInteraction.cpp
  DEPS vx_services
)
