# Project files beside the case table: variable list and value labels (".STR", ".VLB"), the
# project options file (".vpj") and the case descriptor.
vx_core_library(vx_project SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProjectState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Variables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariablesDM.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaseDescriptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaseDescriptorDM.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataEditing.cpp
  DEPS vx_data vx_shellutil vx_services vx_platform
)
