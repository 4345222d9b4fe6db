# Dialogs of the text preparation: the text filter.
vx_forms_library(vx_engine_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TextFilterFrm.cpp
  DEPS vx_textprep vx_shell_forms
)
