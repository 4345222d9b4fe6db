# Program and analysis settings, process options, form controls and word colours.
vx_test(test_programsettings SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProgramSettingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessOptionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormControlsTest.cpp
  LIBS vx_programsettings
)
# The program settings dialog, colour schemes on widgets and form-control
# records of real widgets, offscreen.
vx_test(test_programsettings_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFrmTest.cpp
  LIBS vx_programsettings_forms
  GUI
)
