# Dialogs over the project files: the case descriptor and the data editing dialog.
vx_forms_library(vx_project_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CaseDescFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataEdDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldEditor.cpp
  DEPS vx_project
)
