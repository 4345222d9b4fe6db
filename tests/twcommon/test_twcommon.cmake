# The text engine through its C++ classes and through its C entry points.
vx_test(test_twcommon SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SmokeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TokenizerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DictionaryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocationsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatrixTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CApiTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FuzzTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StemmerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParallelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpillTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhraseTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NmfTest.cpp
  LIBS twcommon_core TW_Common
)
target_compile_definitions(test_twcommon PRIVATE TWPHRASES_NAME="$<TARGET_FILE_NAME:twphrases>")
add_dependencies(test_twcommon twphrases)
