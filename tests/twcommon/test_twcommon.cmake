# The text engine through its C++ classes and through its C entry points.
vx_test(test_twcommon SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SmokeTest.cpp
  LIBS twcommon_core
)
