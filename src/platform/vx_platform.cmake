# Own stand-ins for small platform services (see ARCHITECTURE.md).
pkg_check_modules(VX_LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)

vx_core_library(vx_platform SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AnsiCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utf8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Zip.cpp
  DEPS PkgConfig::VX_LIBZIP
)

# The program's HTTP client.
pkg_check_modules(VX_CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl)
vx_core_library(vx_http SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/HttpClient.cpp
  DEPS PkgConfig::VX_CURL
)
