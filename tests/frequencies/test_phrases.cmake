find_package(Qt6 REQUIRED COMPONENTS Test)
# Phrase search over a fake engine and fake documents, its options, and the
# phrase window and its dialogs offscreen; named-entity extraction and its
# window; the word count of a grid column and "Word frequency analysis".
vx_test(test_phrases GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PhrasesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhraseGridTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NamedEntitiesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordFrequenciesTest.cpp
  LIBS vx_phrases_forms Qt6::Test
)
