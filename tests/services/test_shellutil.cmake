vx_test(test_shellutil SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StringRoutinesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextUtilitiesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExternalProgramsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemServicesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentTextTest.cpp
  LIBS vx_shellutil
)
