find_package(Qt6 REQUIRED COMPONENTS Test)
vx_test(test_project_forms GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProjectDialogsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataEditDialogTest.cpp
  LIBS vx_project_forms Qt6::Test
)
# The project window and its dialogs, with their core.
vx_test(test_datawindow GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariableTransformTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatesAndBinsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComputeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DuplicatesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpreadsheetTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariableStatisticsTest.cpp
  LIBS vx_datawindow_forms Qt6::Test PkgConfig::VX_LIBZIP PkgConfig::VX_SQLITE3
)
# Post-processing script runs, document transforms and the script windows.
target_sources(test_datawindow PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PostScriptRunTest.cpp)
target_link_libraries(test_datawindow PRIVATE vx_postscripts_forms)
add_dependencies(test_datawindow TW_LB vxtestroutine)
