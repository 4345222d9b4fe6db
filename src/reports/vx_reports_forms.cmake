# The report window, its options dialog and the page title dialog.
vx_forms_library(vx_reports_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReportFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportOptionsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditDescFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveInfoFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableauExportFrm.cpp
  DEPS vx_reports vx_rtf vx_data vx_shell_forms vx_progress_forms
)
