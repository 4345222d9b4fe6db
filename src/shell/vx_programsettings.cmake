# Program and analysis settings: the window options carried by the program and
# project settings files, the categorization-process options with the settings
# signature, form-control states and word colours, and the colour schemes.
vx_core_library(vx_programsettings SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProgramSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorSchemes.cpp
  DEPS vx_dictionaries vx_project vx_textprep vx_twcommon vx_lists vx_services vx_state vx_platform
)
