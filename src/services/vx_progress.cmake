# Progress and status routines over the user-interaction seam, cell ranges and
# bracketed passages.
vx_core_library(vx_progress SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextRanges.cpp
  DEPS vx_services vx_shellutil
)
