find_package(Qt6 REQUIRED COMPONENTS Test)
vx_test(test_data SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataModuleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VarorderTest.cpp
  LIBS vx_data Qt6::Test
)
vx_test(test_data_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VarOrderFrmTest.cpp
  LIBS vx_data_forms Qt6::Test
  GUI
)
