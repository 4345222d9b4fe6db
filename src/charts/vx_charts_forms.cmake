# The word cloud on screen, its window and "Tag Cloud Options".
vx_forms_library(vx_charts_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/twWordCloudFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TagOptionsFrm.cpp
  DEPS vx_charts vx_package vx_progress
)
