# Topic extraction: similarity, topic words, coherence and work files over a fake
# engine, factor analysis against numpy (scripts beside the tests), and the
# extraction settings window offscreen.
vx_test(test_topics GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TopicRunTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FactorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExtractionSettingsDlgTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicModelingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnrichmentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicAiTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicViewsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicAnalysesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicSamplesTest.cpp
  LIBS vx_topics_forms vx_phrases_forms
)
