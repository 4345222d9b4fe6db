# The expression parser of filters over Stata data.
vx_core_library(vx_cstyle SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CStyleParser.cpp
)
