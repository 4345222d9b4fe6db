# Correspondence analysis: the engine against a numpy decomposition (script
# beside the tests), the window's analysis state, its maps and the window itself.
vx_test(test_correspondence SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CorrespondenceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorrespondenceWindowTest.cpp
  LIBS vx_correspondence_forms
  GUI
)
