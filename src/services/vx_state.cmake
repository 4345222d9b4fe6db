# The Text Processing options object and the program-wide change marks.
vx_core_library(vx_state SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProgramState.cpp
)
