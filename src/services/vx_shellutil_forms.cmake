# Widget helpers of the shell utilities.
vx_forms_library(vx_shellutil_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RowSizingFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlTextFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlLayoutFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RotatedHeaderFrm.cpp
  DEPS vx_services vx_lists
)
