if(NOT TARGET PkgConfig::VX_ZLIB)
  pkg_check_modules(VX_ZLIB REQUIRED IMPORTED_TARGET GLOBAL zlib)
endif()
# The project window without widgets: controls by rights, Structure texts, the data grid model,
# and the case and variable commands.
vx_core_library(vx_datawindow SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewVariables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariableEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariableTransform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Recode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StringConversions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateParsing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateGrouping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Binning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComputeExpression.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComputeNumber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Duplicates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpreadsheetEdits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariableStatistics.cpp
  DEPS vx_package vx_casefilter vx_project vx_data vx_shellutil vx_services vx_state
       PkgConfig::VX_ZLIB
)
