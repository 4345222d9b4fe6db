# The script runner library through its C entry points.
vx_test(test_twlb SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TwLbTest.cpp
  LIBS TW_LB
)
