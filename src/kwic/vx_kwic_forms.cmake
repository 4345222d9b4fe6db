# The "Keyword-in-Context" window, its "Window definition" and filter dialogs, and
# the "Keyword Retrieval" window with its coding, "Code definition", autocoding and the
# list of cases.
vx_forms_library(vx_kwic_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KwicFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicWin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicFilterFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeywordRetrieveFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TargetFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditCodeFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ApplyAllCodesFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaseListFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldEdFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorOptFrm.cpp
  DEPS vx_kwic vx_shellutil_forms vx_package vx_platform_forms vx_progress_forms vx_shell_forms
       vx_wordfreq vx_unknownwords_forms vx_spelling vx_project_forms
)
