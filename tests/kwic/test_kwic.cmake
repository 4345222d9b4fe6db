# Keyword-in-context and keyword retrieval: the cores without the engine, then
# the windows offscreen over a real analysis.
vx_test(test_kwic GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KwicCoreTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeywordRetrievalTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeywordRetrieveWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TargetTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodingWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentViewerTest.cpp
  LIBS vx_kwic_forms
)
add_dependencies(test_kwic TW_Common)
