# Phrase search: what goes to the engine's phrase extractor, the wait, the lines
# read back, the kept phrases and the grid rows; the extraction settings; the
# options of the phrase filter, clustering and comparison dialogs; named-entity
# extraction.
vx_core_library(vx_phrases SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Phrases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExtractionSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NamedEntities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NamedEntityAI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhraseOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhraseGrid.cpp
  DEPS vx_runconfig vx_twcommon vx_textprep vx_data vx_project vx_dictionaries vx_shellutil
       vx_progress vx_state vx_services vx_xbase vx_workfolder vx_lists vx_package vx_ai
)
