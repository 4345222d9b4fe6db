# Stata data files: the ".dta" reader and writer and the data module's Stata backend.
vx_core_library(vx_stata SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StataObj2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StataLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StataCases.cpp
  DEPS vx_data vx_project vx_cstyle vx_services vx_platform
)
