# Topic extraction: the run (similarity, NMF through the engine, factor analysis
# with varimax), its work files, the topic words and their coherence; the
# enrichment by word vectors, the suggestions and the questions to the AI hub.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
vx_core_library(vx_topics SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TopicFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DewFactor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicModeling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CoocMatrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Enrichment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Suggestions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicAi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicAnalyses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicSamples.cpp
  DEPS vx_ai vx_embedding vx_spelling vx_cooccurrence vx_phrases vx_runconfig vx_dictionaries vx_wordfreq vx_package vx_twcommon vx_lists vx_services vx_platform Eigen3::Eigen
)
