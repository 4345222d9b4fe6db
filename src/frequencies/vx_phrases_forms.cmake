# The phrase window "PhraseDlg" and its "Filter phrases", "Options" and
# "Phrase Comparison" dialogs; the named-entity window and "Word frequency analysis".
vx_forms_library(vx_phrases_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PhraseFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterPhraseFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClusterPhraseFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhraseComparisonFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExtractionSettingsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NamedEntityFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordFreqFrm.cpp
  DEPS vx_phrases vx_wordfreq vx_progress_forms vx_shell_forms vx_shellutil_forms vx_charts_forms
)
