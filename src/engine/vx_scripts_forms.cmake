# The routine settings dialog.
vx_forms_library(vx_scripts_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ExtRoutineFrm.cpp
  DEPS vx_scripts
)
