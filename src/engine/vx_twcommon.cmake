# Binding of the text engine libTW_Common.so (loaded at run time, never linked).
vx_core_library(vx_twcommon SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TW_Common_Interface.cpp
  DEPS ${CMAKE_DL_LIBS}
)
target_include_directories(vx_twcommon PRIVATE ${PROJECT_SOURCE_DIR}/libs/twcommon/include)
# The engine belongs in the program folder whenever the binding is built.
add_dependencies(vx_twcommon TW_Common)
