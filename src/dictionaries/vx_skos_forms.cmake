# The SKOS import dialogs: the concept tree and the language selection.
vx_forms_library(vx_skos_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SkosTreeFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SKOSLangSelectFrm.cpp
  DEPS vx_skos vx_dictionaries
)
