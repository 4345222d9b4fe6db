# Phrase search over a fake engine and fake documents, its options, and the
# phrase window and its dialogs offscreen.
vx_test(test_phrases GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PhrasesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhraseGridTest.cpp
  LIBS vx_phrases_forms
)
