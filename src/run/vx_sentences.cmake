# The sentence file and word lists of the work folder for the phrase and word-vector tools.
vx_core_library(vx_sentences SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SentenceFile.cpp
  DEPS vx_textclean vx_textprep vx_runconfig vx_dictionaries vx_data vx_services vx_workfolder
)
