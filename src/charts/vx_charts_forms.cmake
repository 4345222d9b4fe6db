# The word cloud on screen, its window and "Tag Cloud Options"; the palette
# dialogs; the bubble plot window; "Chart Options" of the map charts; the
# frequency chart window, the table and variable chart windows with their
# options and series order (Qt Charts).
find_package(Qt6 REQUIRED COMPONENTS Charts)
vx_forms_library(vx_charts_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BarChartFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BubblePlotFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpChartFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaletteFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/twWordCloudFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TagOptionsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartOptFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartOpt3Frm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpGraphFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartFreqFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartPanelFrm.cpp
  DEPS vx_charts vx_charteditor_forms vx_package vx_progress vx_progress_forms vx_cooccurrence vx_datawindow Qt6::Charts
)
