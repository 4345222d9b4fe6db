vx_test(test_xbase SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DbfTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XbaseExprTest.cpp
  LIBS vx_xbase
)
