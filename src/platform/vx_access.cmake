# Microsoft Access databases through mdbtools. GLib's flags stay with the one source that sees
# them, so the precompiled Qt header never meets GLib.
pkg_check_modules(VX_LIBMDB REQUIRED libmdb)
vx_core_library(vx_access SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccessDatabase.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AccessDatabase.cpp PROPERTIES
  INCLUDE_DIRECTORIES "${VX_LIBMDB_INCLUDE_DIRS}"
  COMPILE_OPTIONS "${VX_LIBMDB_CFLAGS_OTHER}"
  SKIP_PRECOMPILE_HEADERS ON)
target_link_libraries(vx_access PRIVATE ${VX_LIBMDB_LINK_LIBRARIES})
