vx_test(test_platform SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AnsiCodecTest.cpp
  LIBS vx_platform
)
