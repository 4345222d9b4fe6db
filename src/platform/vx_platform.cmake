# Own stand-ins for small platform services (see ARCHITECTURE.md).
vx_core_library(vx_platform SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AnsiCodec.cpp
)
