find_package(Qt6 REQUIRED COMPONENTS Test)
# The main window's life, pages and modes, the command line and the single
# instance, offscreen.
vx_test(test_mainwindow SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainLifecycleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainTestSupport.cpp
  LIBS vx_mainwindow_forms Qt6::Test
  GUI
)
add_dependencies(test_mainwindow TW_Common)
