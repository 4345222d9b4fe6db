# The "Replace Word" and "Choose spelling dictionary" dialogs.
vx_forms_library(vx_spelling_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SpellingDialogsFrm.cpp
  DEPS vx_spelling
)
