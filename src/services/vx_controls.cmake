# The program's own controls: number edit, zoomable picture and knob. Their
# arithmetic stays headless.
vx_core_library(vx_controls SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ControlRules.cpp
)
vx_forms_library(vx_controls_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/NumEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageZoom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Knob.cpp
  DEPS vx_controls
)
