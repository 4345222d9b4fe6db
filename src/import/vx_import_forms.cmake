# The import dialogs and their place in the program.
vx_forms_library(vx_import_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DocumentListFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EndNoteFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportAccessFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportOptionsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportSpreadsheetFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MailImportFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RisImportFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SecFilingFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelectVarFrm.cpp
  DEPS vx_import vx_datawindow_forms vx_dictionaries
)
