# Shell utilities: string and pattern routines, external programs and system
# services, text and file utilities, document text (RTF, PDF through poppler-cpp).
if(NOT TARGET PkgConfig::VX_POPPLER_CPP)
  pkg_check_modules(VX_POPPLER_CPP REQUIRED IMPORTED_TARGET GLOBAL poppler-cpp)
endif()

vx_core_library(vx_shellutil SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StringRoutines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExternalPrograms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextUtilities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableChores.cpp
  DEPS vx_services vx_platform vx_rtf vx_xbase vx_lists PkgConfig::VX_POPPLER_CPP
)
