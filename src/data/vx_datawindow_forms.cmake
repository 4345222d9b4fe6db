# The project window and its small dialogs (variables and cases to delete, document variable,
# values and variables to pick), and the dialogs of the Transform menu.
vx_forms_library(vx_datawindow_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataDlgFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DelVarFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DelMultipleFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewDocVarFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelectValuesFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewFileFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VarPropertiesFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JoinAddFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransformVarFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecodeFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StringConvFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StringToDateFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateTransformFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransformDateFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BinningFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumericTransformFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FindDuplicatesFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DuplicateListFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpreadsheetFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VarStatisticsFrm.cpp
  DEPS vx_datawindow vx_dataexport vx_project_forms vx_data_forms
)
