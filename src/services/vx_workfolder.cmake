# The run's base work folder and the special folders it is chosen from.
vx_core_library(vx_workfolder SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WorkFolder.cpp
)
