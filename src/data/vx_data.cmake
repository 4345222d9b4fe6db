# The data module (TDM) and table creation over the xBase table layer.
vx_core_library(vx_data SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Varorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaseCountStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataMessenger.cpp
  DEPS vx_xbase vx_messenger vx_project vx_services vx_state vx_progress
)
