# A text-processing run through the real engine: configuration, result lists,
# counters and the pipeline over a small project table.
vx_test(test_run SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ResultListsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PipelineTest.cpp
  LIBS vx_runconfig vx_sentences
)
add_dependencies(test_run TW_Common TW_LB)
# vx_shellutil and vx_dictionaries both define IsAtBracketItem and
# ContainsWildcard (same meaning); until one of them gives way, the first wins.
