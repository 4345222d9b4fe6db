# The main window's life without widgets: command line, single instance, the
# creation, activation, close and release steps, and the page rules.
find_package(Qt6 REQUIRED COMPONENTS Network)
# Passwords of project users are kept as Argon2id hashes (libsodium).
if(NOT TARGET PkgConfig::VX_SODIUM)
  pkg_check_modules(VX_SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
endif()
vx_core_library(vx_mainwindow SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainLifecycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HandedOverData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectUsers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainPopup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreprocessingRoutines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariableChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InterfaceLanguage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateCheck.cpp
  DEPS Qt6::Network vx_http vx_services vx_state vx_data vx_project vx_xbase vx_lists vx_twcommon
       vx_runconfig vx_programsettings vx_progress vx_package vx_casefilter vx_shellutil vx_stata
       vx_dictionaries vx_frequencies vx_dataexport PkgConfig::VX_SODIUM
)
