# The program settings dialog, colour schemes on widgets, and the widget side of
# the form-control records.
vx_forms_library(vx_programsettings_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorSchemesFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormControlsFrm.cpp
  DEPS vx_programsettings
)
