# A text-processing run through the real engine: configuration, result lists,
# counters and the pipeline.
vx_test(test_run SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ResultListsTest.cpp
  LIBS vx_runconfig
)
add_dependencies(test_run TW_Common)
