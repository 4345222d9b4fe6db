# Program-wide services: settings store, messages, folders, work folder and the
# user-interaction seam. Everything else stands on these.
vx_core_library(vx_services SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/UserInteraction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OfficeConverter.cpp
  DEPS vx_platform vx_workfolder
)
