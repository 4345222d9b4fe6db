# "Add Words / Categories", the category pickers, the dictionaries drop panel and the
# model's "Information" dialog.
vx_forms_library(vx_addwords_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CategoryPickersFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChangeToFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DropPanelFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RuleEditorFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegExFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SubstitutionReviewFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportDictFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintTreeFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InfoDlgFrm.cpp
  DEPS vx_dictionaries
)
