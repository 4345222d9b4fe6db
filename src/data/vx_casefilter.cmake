# The case filter: criteria to expression, sort index, filter guard, FILTER section.
vx_core_library(vx_casefilter SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CaseFilter.cpp
  DEPS vx_data vx_project vx_xbase
)
