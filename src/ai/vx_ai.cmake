# Generative-AI engines: adapters over the HTTP client, the key store, the settings.
pkg_check_modules(VX_LIBSECRET REQUIRED libsecret-1)
pkg_check_modules(VX_SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
vx_core_library(vx_ai SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AIAnswerFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIDocRuns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIDocTasks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIAnswers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIEngines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIHub.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIQuestions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AISettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIUsage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIWordQueries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIPhraseQueries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/APIKeyStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Keyring.cpp
  DEPS vx_http vx_project vx_progress vx_shellutil vx_services PkgConfig::VX_SODIUM
)
# GLib's headers and flags reach only the keyring source, so the other sources
# keep the shared precompiled header.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Keyring.cpp PROPERTIES
  SKIP_PRECOMPILE_HEADERS ON
  INCLUDE_DIRECTORIES "${VX_LIBSECRET_INCLUDE_DIRS}")
target_link_libraries(vx_ai PRIVATE ${VX_LIBSECRET_LINK_LIBRARIES})
