vx_test(test_casefilter SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CaseFilterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CStyleParserTest.cpp
  LIBS vx_casefilter vx_cstyle
)
find_package(Qt6 REQUIRED COMPONENTS Test)
vx_test(test_casefilter_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SimpleQueryFrmTest.cpp
  LIBS vx_casefilter_forms Qt6::Test
  GUI
)
