# The word count of a result grid's text column, which the analysis windows
# hand to the "Word frequency analysis" window.
vx_core_library(vx_wordfreq SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WordFrequencies.cpp
  DEPS vx_services
)
