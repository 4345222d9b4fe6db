vx_test(test_dictionaries SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ItemSyntaxTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CategoryTreeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelInformationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CategorizationModelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ActiveModelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OverlapsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelArchiveTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelFilesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeEditsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListEditsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WarningsCheckTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UndoTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordSimilarityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpellerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThesaurusTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CategoryPickerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RuleTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SubstitutionReviewTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DictTablesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewModelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchingWordsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UnknownWordsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkosTest.cpp
  LIBS vx_dictionaries vx_spelling vx_thesaurus vx_unknownwords vx_skos
)
add_dependencies(test_dictionaries TW_Common)
