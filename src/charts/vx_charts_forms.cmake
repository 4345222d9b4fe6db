# The word cloud on screen, its window and "Tag Cloud Options"; the palette
# dialogs; the bubble plot window; "Chart Options" of the map charts.
vx_forms_library(vx_charts_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BubblePlotFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpChartFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaletteFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/twWordCloudFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TagOptionsFrm.cpp
  DEPS vx_charts vx_package vx_progress
)
