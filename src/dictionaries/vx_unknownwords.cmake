# The review of unknown words, the user's replacement file and the
# word-by-word spell check of editors, without widgets.
vx_core_library(vx_unknownwords SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/UnknownWords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpellCheckScan.cpp
  DEPS vx_dictionaries vx_spelling vx_services vx_platform
)
# "Misspellings & Unknowns", "Automatic Replacements" and "Spellchecker".
vx_forms_library(vx_unknownwords_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/UnknownFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReplacementFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/twSpellCheckerFrm.cpp
  DEPS vx_unknownwords
)
