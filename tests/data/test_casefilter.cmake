vx_test(test_casefilter SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CaseFilterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CStyleParserTest.cpp
  LIBS vx_casefilter vx_cstyle
)
