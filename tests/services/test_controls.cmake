find_package(Qt6 REQUIRED COMPONENTS Test)
# The program's own controls, their arithmetic and the widgets offscreen.
vx_test(test_controls SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ControlsTest.cpp
  LIBS vx_controls_forms Qt6::Test
  GUI
)
