# The definitions window and the suggested-words window.
vx_forms_library(vx_thesaurus_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DefinitionsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SuggestDlgFrm.cpp
  DEPS vx_thesaurus
)
