vx_test(test_lists SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StringListTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FastStringListTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TSStringListTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListFilesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WildcardTokenTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumericContainersTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProbabilityTest.cpp
  LIBS vx_lists
)
