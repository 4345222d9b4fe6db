vx_test(test_project SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProjectFilesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaseDescriptorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectDataTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ValueLabelsTest.cpp
  LIBS vx_project
)
