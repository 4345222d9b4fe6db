# The crosstab of the included items against the other keywords, the cases, the
# document variables or the independent variables, with its association
# statistics, read from the last run and the text engine.
vx_core_library(vx_crosstab SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabStatistics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Crosstab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabEngineSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Deviation.cpp
  DEPS vx_runconfig vx_dictionaries vx_twcommon vx_data vx_lists vx_state vx_services
)
