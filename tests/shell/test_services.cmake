vx_test(test_services SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/InteractionTest.cpp
  LIBS vx_services
)
