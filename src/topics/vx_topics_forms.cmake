# The topic run's progress window and the window of the Topics page.
vx_forms_library(vx_topics_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RunEfaFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicModelingFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicEditFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicAskFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicMDSFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextViewFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MultipleTopicsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicAnalysesFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicPanelsFrm.cpp
  DEPS vx_topics vx_phrases_forms vx_charts_forms vx_cooccurrence_forms vx_addwords_forms
)
