# The Frequencies page without widgets: the word-grid rows over the result
# lists and the status summary, the change tracking of the Text Processing
# options, the main window's helper routines and the output of grids and charts.
find_package(Qt6 REQUIRED COMPONENTS Network)
vx_core_library(vx_frequencies SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FrequencyResults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextProcessingOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Norms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordGridActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Suggestions.cpp
  DEPS vx_runconfig vx_programsettings vx_dictionaries vx_scripts vx_progress vx_shellutil vx_state Qt6::Network
       vx_services
)
