# The "Keyword-in-Context" window, its "Window definition" and filter dialogs, and
# the "Keyword Retrieval" window.
vx_forms_library(vx_kwic_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KwicFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicWin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicFilterFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeywordRetrieveFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TargetFrm.cpp
  DEPS vx_kwic vx_shellutil_forms vx_package vx_platform_forms vx_progress_forms vx_shell_forms
       vx_wordfreq
)
