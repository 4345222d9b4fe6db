# Dialogs of the AI engines and the project's AI options.
vx_forms_library(vx_ai_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/APISettingsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIProjectSettingsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIMenuFrm.cpp
  DEPS vx_ai vx_services
)
