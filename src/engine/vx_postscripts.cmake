# Post-processing scripts (".vscr" files, their option form, data files and run), Python and R
# functions on one text, and the document transform through a preprocessing routine.
vx_core_library(vx_postscripts SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PostScripts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocTransform.cpp
  DEPS vx_scripts vx_textprep vx_datawindow vx_package vx_data vx_services vx_platform
)
