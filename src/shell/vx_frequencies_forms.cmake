# The Frequencies page's widgets: the word grid, its tool bar and the wiring of
# the page into the main window; grids and pictures to the clipboard, files and
# the printer.
find_package(Qt6 REQUIRED COMPONENTS Charts Svg)
vx_forms_library(vx_frequencies_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WordGridFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrequencyPageFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridOutputFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartFileFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextProcessingOptionsFrm.cpp
  DEPS vx_frequencies vx_mainwindow vx_package vx_engine_forms vx_project_forms vx_casefilter_forms
       vx_reports
       vx_progress_forms
       Qt6::Charts Qt6::Svg
)
