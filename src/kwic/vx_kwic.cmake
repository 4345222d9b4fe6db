# Keyword-in-context: the search over the engine's hit locations, the context
# cuts, the rows with their sorts, filter and highlights, and their item model;
# keyword retrieval: hit units, list combination, variable filter, hit rows;
# the codebook and the coding of segments as bookmarks in stored documents.
vx_core_library(vx_kwic SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KwicTrim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeywordRetrieval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RetrievalModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TargetValue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicPane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicOutline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Codebook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Coding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AutoCoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaseList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentViewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordHighlight.cpp
  DEPS vx_runconfig vx_twcommon vx_textprep vx_data vx_project vx_dictionaries vx_shellutil
       vx_progress vx_state vx_services vx_xbase vx_casefilter vx_rtf
)
