# Program-wide services: settings store, messages, folders, work folder and the
# user-interaction seam. Everything else stands on these.
vx_core_library(vx_services SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/UserInteraction.cpp
  DEPS vx_platform
)
