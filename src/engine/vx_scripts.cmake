# External preprocessing routines and the binding of the script runner
# (libTW_LB.so, built from libs/twlb and loaded at run time).
vx_core_library(vx_scripts SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TW_LB_Interface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Preprocess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryExports.cpp
  DEPS vx_services vx_workfolder vx_state ${CMAKE_DL_LIBS}
)
target_include_directories(vx_scripts PRIVATE ${PROJECT_SOURCE_DIR}/libs/twlb/include)
add_dependencies(vx_scripts TW_LB)
