# External preprocessing routines, the script runner binding and the routine
# settings dialog, with the small programs and libraries they run.
add_executable(vx_test_routine_program ${CMAKE_CURRENT_LIST_DIR}/routines/RoutineProgram.cpp)
set_target_properties(vx_test_routine_program PROPERTIES AUTOMOC OFF)

add_library(vxtestroutine MODULE ${CMAKE_CURRENT_LIST_DIR}/routines/RoutineLibrary.cpp)
set_target_properties(vxtestroutine PROPERTIES PREFIX "lib" AUTOMOC OFF
  CXX_VISIBILITY_PRESET hidden)

# Runners that lack entry points, for the binding's error messages.
foreach(variant IN ITEMS function:3 procedure:24)
  string(REPLACE ":" ";" parts ${variant})
  list(GET parts 0 kind)
  list(GET parts 1 count)
  add_library(twlb_missing_${kind} MODULE ${CMAKE_CURRENT_LIST_DIR}/routines/PartialRunner.cpp)
  target_compile_definitions(twlb_missing_${kind} PRIVATE ENTRY_COUNT=${count})
  set_target_properties(twlb_missing_${kind} PROPERTIES PREFIX "lib" AUTOMOC OFF
    CXX_VISIBILITY_PRESET hidden)
endforeach()

vx_test(test_scripts GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TwLbBindingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreprocessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExtRoutineDlgTest.cpp
  LIBS vx_scripts vx_scripts_forms vx_shellutil
)
add_dependencies(test_scripts TW_LB vx_test_routine_program vxtestroutine
  twlb_missing_function twlb_missing_procedure)
# Post-processing scripts and functions on one text.
target_sources(test_scripts PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PostScriptsTest.cpp)
target_link_libraries(test_scripts PRIVATE vx_postscripts)
