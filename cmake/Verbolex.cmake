# Build helpers shared by every folder.
#
# The program core is split into one static library per layer of subsystems so
# that a subsystem's tests link only what it stands on; verbolex_core and
# verbolex_forms are the umbrellas the program links.

add_library(verbolex_core INTERFACE)
add_library(verbolex_forms INTERFACE)

set(VX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

set(VX_PCH_HEADERS
  <QString> <QStringList> <QByteArray> <QList> <QHash> <QVariant> <QDir> <QFile> <QFileInfo>
  <vector> <string> <memory> <algorithm> <functional> <unordered_map> <stdexcept>)

# Two precompiled headers serve every library and test: one for core code and
# one with Qt Widgets. A header per target cost a minute of compiling and
# 135 MB of disk each.
add_library(vx_pch_core STATIC ${PROJECT_SOURCE_DIR}/cmake/PchAnchor.cpp)
target_link_libraries(vx_pch_core PUBLIC Qt6::Core Qt6::Gui)
target_compile_options(vx_pch_core PRIVATE ${VX_WARNINGS})
target_compile_definitions(vx_pch_core PUBLIC QT_NO_KEYWORDS)
target_precompile_headers(vx_pch_core PRIVATE ${VX_PCH_HEADERS})

add_library(vx_pch_forms STATIC ${PROJECT_SOURCE_DIR}/cmake/PchAnchor.cpp)
target_link_libraries(vx_pch_forms PUBLIC Qt6::Widgets Qt6::PrintSupport)
target_compile_options(vx_pch_forms PRIVATE ${VX_WARNINGS})
target_compile_definitions(vx_pch_forms PUBLIC QT_NO_KEYWORDS)
target_precompile_headers(vx_pch_forms PRIVATE ${VX_PCH_HEADERS} <QWidget>)

# Every program library remembers the folder that defines it, for the order check.
function(vx_register_library name)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set_target_properties(${name} PROPERTIES VX_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY VX_LIBRARIES ${name})
endfunction()

# Fails the configuration when a library links a library of a higher folder.
# `order` lists the folders bottom-up; folders in one quoted entry share a level.
function(vx_check_folder_order order)
  set(level 0)
  foreach(entry IN LISTS order)
    separate_arguments(entry)
    foreach(folder IN LISTS entry)
      set(rank_${folder} ${level})
    endforeach()
    math(EXPR level "${level} + 1")
  endforeach()
  get_property(libs GLOBAL PROPERTY VX_LIBRARIES)
  set(faults "")
  foreach(lib IN LISTS libs)
    get_target_property(folder ${lib} VX_FOLDER)
    if(NOT DEFINED rank_${folder})
      list(APPEND faults "${lib}: folder '${folder}' is missing from VX_FOLDER_ORDER")
      continue()
    endif()
    get_target_property(deps ${lib} LINK_LIBRARIES)
    foreach(dep IN LISTS deps)
      if(TARGET ${dep})
        get_target_property(depfolder ${dep} VX_FOLDER)
        if(depfolder AND rank_${depfolder} GREATER rank_${folder})
          list(APPEND faults "${lib} (${folder}) links ${dep} (${depfolder})")
        endif()
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Libraries link folders above their own:\n  ${text}")
  endif()
endfunction()

# vx_core_library(NAME SOURCES ... DEPS ...)
function(vx_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${VX_WARNINGS})
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
  target_precompile_headers(${name} REUSE_FROM vx_pch_core)
  target_link_libraries(verbolex_core INTERFACE ${name})
  vx_register_library(${name})
endfunction()

# vx_forms_library(NAME SOURCES ... DEPS ...): Qt Widgets on top of the core.
function(vx_forms_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::PrintSupport ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${VX_WARNINGS})
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
  target_precompile_headers(${name} REUSE_FROM vx_pch_forms)
  target_link_libraries(verbolex_forms INTERFACE ${name})
  vx_register_library(${name})
endfunction()

# ctest runs each suite in one process. These executables and suites keep a
# process per case: their cases share program-wide state (the main window) or
# pass only in their written order.
set(VX_TESTS_PER_CASE test_mainwindow)
set(VX_SUITES_PER_CASE KwicWindowTest RowSizing)

# vx_test(NAME SOURCES ... LIBS ... [GUI]): one GoogleTest executable per subsystem.
# Every test runs in its own temporary HOME (see tests/common/TestMain.cpp).
function(vx_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE vx_test_main_gui ${ARG_LIBS})
    target_precompile_headers(${name} REUSE_FROM vx_pch_forms)
  else()
    target_link_libraries(${name} PRIVATE vx_test_main_core ${ARG_LIBS})
    target_precompile_headers(${name} REUSE_FROM vx_pch_core)
  endif()
  # The shared headers were compiled as position-independent library code.
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${name} PRIVATE -fPIC)
  target_compile_options(${name} PRIVATE ${VX_WARNINGS} -O0)
  # Tests are listed when ctest runs, not as a build step after every link.
  if(VERBOLEX_TEST_PER_CASE OR name IN_LIST VX_TESTS_PER_CASE)
    gtest_discover_tests(${name}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60
      DISCOVERY_MODE PRE_TEST)
    return()
  endif()
  set(script ${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake)
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(GENERATE OUTPUT ${include} CONTENT
"if(EXISTS \"$<TARGET_FILE:${name}>\")
  if(NOT EXISTS \"${suites}\" OR
     NOT \"${suites}\" IS_NEWER_THAN \"$<TARGET_FILE:${name}>\" OR
     NOT \"${suites}\" IS_NEWER_THAN \"${script}\" OR
     NOT \"${suites}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include(\"${script}\")
    vx_list_test_suites(\"$<TARGET_FILE:${name}>\" \"${suites}\" \"${CMAKE_CURRENT_BINARY_DIR}\"
      ${VX_SUITES_PER_CASE})
  endif()
  include(\"${suites}\")
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# Each folder's libraries are described in its own `<library>.cmake` files, so
# that work on one library never touches another's build description.
macro(vx_include_parts)
  file(GLOB _vx_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT _vx_parts)
  foreach(_vx_part ${_vx_parts})
    include(${_vx_part})
  endforeach()
endmacro()

# vx_unity_group(target group sources...): these sources of the target compile
# as one translation unit (lists written by scripts/unity-groups). The unit
# includes them by paths relative to itself, so the compiler cache finds it
# again in another checkout (CMake's own unity files name absolute paths).
function(vx_unity_group target group)
  if(NOT TARGET ${target})
    return()
  endif()
  # A source with flags of its own compiles alone, as in CMake's unity builds.
  set(members "")
  foreach(src IN LISTS ARGN)
    set(own OFF)
    foreach(prop COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                 SKIP_PRECOMPILE_HEADERS)
      get_source_file_property(value ${PROJECT_SOURCE_DIR}/${src} TARGET_DIRECTORY ${target} ${prop})
      if(value)
        set(own ON)
      endif()
    endforeach()
    if(NOT own)
      list(APPEND members ${src})
    endif()
  endforeach()
  list(LENGTH members count)
  if(count LESS 2)
    return()
  endif()
  get_target_property(bin ${target} BINARY_DIR)
  set(unit_dir ${bin}/CMakeFiles/${target}.dir)
  set(text "/* Generated: sources of ${target} compiled as one unit. */\n")
  foreach(src IN LISTS members)
    set(abs ${PROJECT_SOURCE_DIR}/${src})
    cmake_path(RELATIVE_PATH abs BASE_DIRECTORY ${unit_dir} OUTPUT_VARIABLE rel)
    string(APPEND text "#include \"${rel}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${unit_dir}/unity_${group}.cpp CONTENT "${text}" @ONLY)
  list(TRANSFORM members PREPEND ${PROJECT_SOURCE_DIR}/)
  set_source_files_properties(${members} TARGET_DIRECTORY ${target}
    PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${unit_dir}/unity_${group}.cpp)
  # A test fixture in an anonymous namespace is fine in its own source; GCC warns
  # about it once that source is included.
  set_source_files_properties(${unit_dir}/unity_${group}.cpp TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
endfunction()

# Turns the moc step off for every target whose sources declare no Qt object.
# The step and its generated source cost a few seconds each, mostly loading
# the precompiled header to compile an empty file, in two thirds of the targets.
# moc looks at the target's sources and at the header beside each source.
# The scan runs at configure time: a Q_OBJECT added to a file of a target
# without one needs `cmake --preset dev` again (else: undefined vtable).
#
# moc follows every header a class header includes, through the whole include
# path, only to learn macros it knows already: without the path it runs about
# 15 times faster (2 s → 0.14 s a header, every build, the cache cannot keep it)
# and writes the same code but for the Q_MOC_INCLUDE lines of Qt's own widget
# headers, which the precompiled header provides. A project macro that expands
# to Q_PROPERTY or the like would not be seen; we have none.
function(vx_automoc_where_needed)
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  set(moc_wrapper ${PROJECT_BINARY_DIR}/moc-without-include-path)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-without-include-path.in ${moc_wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(own DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${sub})
    list(APPEND targets ${own})
  endwhile()
  set(macros "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include[ \t]*[<\"](moc_)?[^ \t]*\\.moc")
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(sources ${target} SOURCES)
    if(NOT automoc OR NOT sources)
      continue()
    endif()
    get_target_property(base ${target} SOURCE_DIR)
    set(needed OFF)
    foreach(src IN LISTS sources)
      if(src MATCHES "\\$<")
        set(needed ON)
        break()
      endif()
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${base} NORMALIZE)
      cmake_path(REMOVE_EXTENSION src LAST_ONLY OUTPUT_VARIABLE stem)
      foreach(file ${src} ${stem}.h ${stem}_p.h ${stem}.hpp)
        if(EXISTS ${file})
          file(STRINGS ${file} hits REGEX "${macros}" LIMIT_COUNT 1)
          if(hits)
            set(needed ON)
            break()
          endif()
        endif()
      endforeach()
      if(needed)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    else()
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${moc_wrapper})
    endif()
  endforeach()
endfunction()
