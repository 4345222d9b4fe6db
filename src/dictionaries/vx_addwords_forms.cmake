# "Add Words / Categories", the category pickers and the dictionaries drop panel.
vx_forms_library(vx_addwords_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CategoryPickersFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChangeToFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DropPanelFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RuleEditorFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegExFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SubstitutionReviewFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportDictFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintTreeFrm.cpp
  DEPS vx_dictionaries
)
