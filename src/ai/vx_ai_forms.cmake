# Dialogs of the AI engines, the project's AI options, the query window, custom
# questions, the answer window and the usage dialog.
vx_forms_library(vx_ai_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AICustomQfrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIDocTransformFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIExtractFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIMenuFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIProjectSettingsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIPromptFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIScriptEditorFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIScriptSelectionFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIUsageFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/APISettingsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextEditor.cpp
  DEPS vx_ai vx_package vx_project vx_services
)
