# The "Filter Cases" dialog.
vx_forms_library(vx_casefilter_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SimpleQueryFrm.cpp
  DEPS vx_casefilter vx_shell_forms
)
