# A text-processing run: the engine's configuration, the result lists and
# counters of the run, and the pipeline that hands the prepared documents over.
vx_core_library(vx_runconfig SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RunState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultLists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Pipeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TemporaryAnalysis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AutoCorrect.cpp
  DEPS vx_twcommon vx_textprep vx_scripts vx_data vx_project vx_lists vx_dictionaries vx_spelling vx_state
       vx_services
)
