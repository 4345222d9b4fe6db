# Export of the project's cases (delimited text, Stata files, xBase tables, project copies, the
# hand-over to the statistics program) and the append of another file's cases.
vx_core_library(vx_dataexport SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataMerge.cpp
  DEPS vx_stata vx_package vx_data vx_project vx_shellutil vx_progress vx_services vx_state
       vx_platform
)
