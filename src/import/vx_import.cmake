# Document and data import: the document loader, projects from documents, delimited text and
# spreadsheet import, and the new-project dispatch.
if(NOT TARGET PkgConfig::VX_POPPLER_CPP)
  pkg_check_modules(VX_POPPLER_CPP REQUIRED IMPORTED_TARGET GLOBAL poppler-cpp)
endif()

if(NOT TARGET PkgConfig::VX_UCHARDET)
  pkg_check_modules(VX_UCHARDET REQUIRED IMPORTED_TARGET GLOBAL uchardet)
endif()
if(NOT TARGET PkgConfig::VX_ICU_UC)
  pkg_check_modules(VX_ICU_UC REQUIRED IMPORTED_TARGET GLOBAL icu-uc)
endif()

pkg_check_modules(VX_GMIME REQUIRED gmime-3.0)
if(NOT TARGET PkgConfig::VX_LIBPFF)
  pkg_check_modules(VX_LIBPFF REQUIRED IMPORTED_TARGET GLOBAL libpff)
endif()

# libreadstat-dev ships no pkg-config file.
find_library(VX_READSTAT_LIBRARY readstat REQUIRED)
find_path(VX_READSTAT_INCLUDE readstat.h REQUIRED)

vx_core_library(vx_import SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AccessImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentProjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EndNoteImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HtmlToRtf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MailImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MboxParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Monitoring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewProject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PackageReaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PstFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RisImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SecFilings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpreadsheetImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpssImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StataImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextTableImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TripleSImport.cpp
  DEPS vx_http vx_package vx_project vx_data vx_dataexport vx_stata vx_tables vx_access vx_rtf vx_shellutil vx_services vx_state
       PkgConfig::VX_PUGIXML PkgConfig::VX_POPPLER_CPP PkgConfig::VX_UCHARDET PkgConfig::VX_LIBZIP
       PkgConfig::VX_ICU_UC PkgConfig::VX_LIBPFF PkgConfig::VX_SQLITE3
       ${VX_READSTAT_LIBRARY}
)
# GMime's flags (GLib's large-file define among them) stay with the one source that uses it, so
# the other sources keep their precompiled header.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/MboxParser.cpp PROPERTIES
  INCLUDE_DIRECTORIES "${VX_GMIME_INCLUDE_DIRS}"
  COMPILE_OPTIONS "${VX_GMIME_CFLAGS_OTHER}"
  SKIP_PRECOMPILE_HEADERS ON)
target_link_libraries(vx_import PRIVATE ${VX_GMIME_LINK_LIBRARIES})
